// The moves of a G-code file as gcode-toolpath reads them, one per line:
// "MOTION SPINDLE UNITS X1 Y1 Z1 X2 Y2 Z2" (G0/G1, M3/M4/M5, G20/G21),
// for scripts/check_plot.py. The module's directory is NODE_PATH.
//
//   node scripts/gcode_moves.js FILE.gcode > FILE.moves
'use strict';
const fs = require('fs');
const Toolpath = require('gcode-toolpath');

const lines = [];
const toolpath = new Toolpath({
  addLine: (modal, v1, v2) => {
    lines.push([modal.motion, modal.spindle, modal.units, v1.x, v1.y, v1.z, v2.x, v2.y, v2.z].join(' '));
  },
  addArcCurve: (modal) => {
    lines.push(['ARC', modal.motion].join(' '));
  },
});
toolpath.loadFromString(fs.readFileSync(process.argv[2], 'utf8'), (err) => {
  if (err) {
    console.error(`gcode_moves.js: ${err}`);
    process.exit(1);
  }
  process.stdout.write(lines.join('\n') + '\n');
});
