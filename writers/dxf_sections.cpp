// The sections around the entities: HEADER, TABLES, BLOCKS and OBJECTS.
#include <algorithm>
#include <string>

#include "writers/dxf_output.h"

namespace writers::dxf {

namespace {

bool IsR2000(const DxfOptions& options) { return options.version == DxfVersion::R2000; }

// Leaves the section open. Callers close it with EndSection, except for ENTITIES, which
// WriteBeforeEntities opens and WriteAfterEntities closes.
void BeginSection(Groups& g, const char* name) {
    g.Text(0, "SECTION");
    g.Text(2, name);
}

void EndSection(Groups& g) { g.Text(0, "ENDSEC"); }

// The tables and their records.
class Tables {
public:
    // Keeps references to g and options, so both must outlive the object; WriteTables uses it as a
    // temporary within one expression.
    Tables(Groups& g, const DxfOptions& options) : g_(g), o_(options), r2000_(IsR2000(options)) {}

    void Write(const Extents& extents) {
        BeginSection(g_, "TABLES");
        Vport(extents);
        Ltype();
        Layer();
        Style();
        Empty("VIEW", kViewTable);
        Empty("UCS", kUcsTable);
        Appid();
        Dimstyle();
        // R12 has no such table. In R2000 the blocks of WriteBlocks name these records as their
        // owners by handle.
        if (r2000_) BlockRecord();
        EndSection(g_);
    }

private:
    // The count goes out before the records and nothing checks it, so a record added to a table
    // needs its caller's count changed too. R12 ignores the handle.
    void Begin(const char* name, unsigned handle, int count) {
        g_.Text(0, "TABLE");
        g_.Text(2, name);
        if (r2000_) {
            g_.Handle(5, handle);
            g_.Text(330, "0");
            g_.Text(100, "AcDbSymbolTable");
        }
        g_.Int(70, count);
    }
    // The table's handle is written as the record's owner (330). For R12 only the type goes out
    // and the other three arguments are dropped.
    void Record(const char* type, unsigned handle, unsigned table, const char* subclass) {
        g_.Text(0, type);
        if (r2000_) {
            // A DIMSTYLE record carries its handle in group 105 instead of 5. The std::string
            // makes this a comparison of text; two plain char pointers would compare addresses.
            g_.Handle(std::string(type) == "DIMSTYLE" ? 105 : 5, handle);
            g_.Handle(330, table);
            g_.Text(100, "AcDbSymbolTableRecord");
            g_.Text(100, subclass);
        }
    }
    void End() { g_.Text(0, "ENDTAB"); }

    void Empty(const char* name, unsigned handle) {
        Begin(name, handle, 0);
        End();
    }

    // The active viewport shows the whole drawing.
    void Vport(const Extents& e) {
        Begin("VPORT", kVportTable, 1);
        Record("VPORT", kActiveVport, kVportTable, "AcDbViewportTableRecord");
        g_.Text(2, "*ACTIVE");
        g_.Int(70, 0);
        g_.Real(10, 0);
        g_.Real(20, 0);
        g_.Real(11, 1);
        g_.Real(21, 1);
        // The view is centred on the middle of the extents.
        g_.Real(12, (e.lo.x + e.hi.x) / 2);
        g_.Real(22, (e.lo.y + e.hi.y) / 2);
        const double w = e.hi.x - e.lo.x;
        const double h = e.hi.y - e.lo.y;
        // Group 40 is the view's height and 41 its width over its height, so the height must also
        // cover the width divided by 1.5, plus a tenth as margin. Extents of 300 by 100 give
        // max(100, 200) * 1.1 = 220, a view 330 wide. Where both sides are 0 the height is 100,
        // since a view of no height would show nothing.
        g_.Real(40, h > 0 || w > 0 ? std::max(h, w / 1.5) * 1.1 : 100);
        g_.Real(41, 1.5);
        End();
    }

    void Ltype() {
        // The count follows the condition below: R12 gets CONTINUOUS alone, which the layers of
        // both versions refer to.
        Begin("LTYPE", kLtypeTable, r2000_ ? 3 : 1);
        if (r2000_) {
            LtypeRecord("ByBlock", kLtypeByBlock, "");
            LtypeRecord("ByLayer", kLtypeByLayer, "");
        }
        LtypeRecord("CONTINUOUS", kLtypeContinuous, "Solid line");
        End();
    }
    void LtypeRecord(const char* name, unsigned handle, const char* description) {
        Record("LTYPE", handle, kLtypeTable, "AcDbLinetypeTableRecord");
        g_.Text(2, name);
        g_.Int(70, 0);
        g_.Text(3, description);
        g_.Int(72, 65);
        g_.Int(73, 0);
        g_.Real(40, 0);
    }

    // Layer 0, and the entities' own where it is another.
    void Layer() {
        // When the entities lie on layer 0 a second record would repeat its name, so only one is
        // written and counted.
        const bool textLayer = o_.layer != "0";
        Begin("LAYER", kLayerTable, textLayer ? 2 : 1);
        // A layer's own color is 1 to 255; BYBLOCK and BYLAYER are for entities.
        const int layerColor = o_.color >= 1 && o_.color <= 255 ? o_.color : 7;
        // Layer 0 takes the chosen color only when the entities lie on it. Color 3 on a layer
        // "TEXT" gives 7 for layer 0 and 3 for "TEXT"; color 256 is no layer's own, so both get 7.
        LayerRecord("0", kLayerZero, textLayer ? 7 : layerColor);
        if (textLayer) LayerRecord(o_.layer, kLayerText, layerColor);
        End();
    }
    void LayerRecord(const std::string& name, unsigned handle, int color) {
        Record("LAYER", handle, kLayerTable, "AcDbLayerTableRecord");
        g_.Text(2, name);
        g_.Int(70, 0);
        g_.Int(62, color);
        g_.Text(6, "CONTINUOUS");
    }

    void Style() {
        Begin("STYLE", kStyleTable, 1);
        Record("STYLE", kStyleStandard, kStyleTable, "AcDbTextStyleTableRecord");
        g_.Text(2, "STANDARD");
        g_.Int(70, 0);
        g_.Real(40, 0);
        g_.Real(41, 1);
        g_.Real(50, 0);
        g_.Int(71, 0);
        g_.Real(42, 2.5);
        g_.Text(3, "txt");
        g_.Text(4, "");
        End();
    }

    void Appid() {
        Begin("APPID", kAppidTable, 1);
        Record("APPID", kAppidAcad, kAppidTable, "AcDbRegAppTableRecord");
        g_.Text(2, "ACAD");
        g_.Int(70, 0);
        End();
    }

    void Dimstyle() {
        Begin("DIMSTYLE", kDimstyleTable, 1);
        // This table has a second subclass marker of its own, after the count and before its
        // record; Begin writes only the one common to all tables.
        if (r2000_) g_.Text(100, "AcDbDimStyleTable");
        Record("DIMSTYLE", kDimstyleStandard, kDimstyleTable, "AcDbDimStyleTableRecord");
        g_.Text(2, "STANDARD");
        g_.Int(70, 0);
        End();
    }

    // Called for R2000 only. The two names and handles must agree with those WriteBlocks passes to
    // Block.
    void BlockRecord() {
        Begin("BLOCK_RECORD", kBlockRecordTable, 2);
        Record("BLOCK_RECORD", kModelSpaceRecord, kBlockRecordTable, "AcDbBlockTableRecord");
        g_.Text(2, "*Model_Space");
        Record("BLOCK_RECORD", kPaperSpaceRecord, kBlockRecordTable, "AcDbBlockTableRecord");
        g_.Text(2, "*Paper_Space");
        End();
    }

    Groups& g_;
    const DxfOptions& o_;
    const bool r2000_;
};

// An empty block: its BLOCK and ENDBLK.
void Block(Groups& g, const char* name, unsigned begin, unsigned end, unsigned owner, bool paper) {
    g.Text(0, "BLOCK");
    // Handles and markers are written without a version check because WriteBlocks calls this for
    // R2000 only. BLOCK and ENDBLK are separate objects with a handle each, and both name the
    // block record as owner.
    g.Handle(5, begin);
    g.Handle(330, owner);
    g.Text(100, "AcDbEntity");
    // Group 67 marks paper space; it is left out for model space and repeated for the ENDBLK
    // below.
    if (paper) g.Int(67, 1);
    g.Text(8, "0");
    g.Text(100, "AcDbBlockBegin");
    g.Text(2, name);
    g.Int(70, 0);
    g.Real(10, 0);
    g.Real(20, 0);
    g.Real(30, 0);
    g.Text(3, name);
    g.Text(1, "");
    g.Text(0, "ENDBLK");
    g.Handle(5, end);
    g.Handle(330, owner);
    g.Text(100, "AcDbEntity");
    if (paper) g.Int(67, 1);
    g.Text(8, "0");
    g.Text(100, "AcDbBlockEnd");
}

// Writes the dictionary without entries. The caller adds them right after the call, as pairs of a
// name (3) and a handle (350), before it starts another object.
void Dictionary(Groups& g, unsigned handle, unsigned owner) {
    g.Text(0, "DICTIONARY");
    g.Handle(5, handle);
    if (owner == 0) {
        g.Text(330, "0");
    } else {
        g.Handle(330, owner);
    }
    g.Text(100, "AcDbDictionary");
    g.Int(281, 1);
}

}  // namespace

// The handle seed is used for R2000 only; the extents go out for both versions, with z as 0.
void WriteHeader(Groups& g, const DxfOptions& options, const Extents& e, unsigned handleSeed) {
    const bool r2000 = IsR2000(options);
    BeginSection(g, "HEADER");
    g.Text(9, "$ACADVER");
    g.Text(1, r2000 ? "AC1015" : "AC1009");
    if (r2000) {
        g.Text(9, "$HANDSEED");
        g.Handle(5, handleSeed);
        g.Text(9, "$INSUNITS");
        g.Int(70, 4);  // millimetres
        g.Text(9, "$MEASUREMENT");
        g.Int(70, 1);  // metric
    }
    g.Text(9, "$EXTMIN");
    g.Real(10, e.lo.x);
    g.Real(20, e.lo.y);
    g.Real(30, 0);
    g.Text(9, "$EXTMAX");
    g.Real(10, e.hi.x);
    g.Real(20, e.hi.y);
    g.Real(30, 0);
    EndSection(g);
}

void WriteTables(Groups& g, const DxfOptions& options, const Extents& extents) { Tables(g, options).Write(extents); }

void WriteBlocks(Groups& g, const DxfOptions& options) {
    BeginSection(g, "BLOCKS");
    // R12 still gets the section, but with nothing between its SECTION and ENDSEC.
    if (IsR2000(options)) {
        Block(g, "*Model_Space", kModelSpaceBlock, kModelSpaceEnd, kModelSpaceRecord, false);
        Block(g, "*Paper_Space", kPaperSpaceBlock, kPaperSpaceEnd, kPaperSpaceRecord, true);
    }
    EndSection(g);
}

void WriteBeforeEntities(Groups& g, const DxfOptions& options, const DxfSummary& summary) {
    // Without points both corners are the origin, so the header's extents have no size and Vport
    // takes its height of 100.
    const Extents extents = summary.any() ? Extents{summary.min(), summary.max()} : Extents{};
    // The header precedes the entities, so the extents and the handle seed must be known
    // beforehand; that is why they come from the summary.
    WriteHeader(g, options, extents, summary.handleSeed());
    WriteTables(g, options, extents);
    WriteBlocks(g, options);
    BeginSection(g, "ENTITIES");
}

void WriteAfterEntities(Groups& g, const DxfOptions& options) {
    // Closes the ENTITIES section that WriteBeforeEntities left open, so the entities must all be
    // in the output or in g by now.
    EndSection(g);
    WriteObjects(g, options);
    g.Text(0, "EOF");
    // Groups has no destructor that drains, so without this the last, partly filled block would be
    // lost.
    g.Drain();
}

void WriteObjects(Groups& g, const DxfOptions& options) {
    if (!IsR2000(options)) return;
    BeginSection(g, "OBJECTS");
    Dictionary(g, kRootDictionary, 0);  // the root, owned by nobody
    // The root's single entry: it points to the group dictionary by the handle that the next call
    // writes. That dictionary names the root as owner and stays empty.
    g.Text(3, "ACAD_GROUP");
    g.Handle(350, kGroupDictionary);
    Dictionary(g, kGroupDictionary, kRootDictionary);
    EndSection(g);
}

}  // namespace writers::dxf
