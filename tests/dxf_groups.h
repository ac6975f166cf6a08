// Reading DXF text back in the tests: the group code and value pairs, and
// the closed polylines' vertices of either version.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

namespace dxf_groups {

struct Group {
    int code;
    std::string value;
};

// The pairs of a DXF text (CR LF or LF line ends; codes may be padded).
inline std::vector<Group> Parse(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    std::vector<Group> groups;
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        groups.push_back({std::atoi(lines[i].c_str()), lines[i + 1]});
    }
    return groups;
}

// A polyline: its closed flag and its vertices as the coordinate texts.
struct Polyline {
    int flags = 0;
    std::vector<std::pair<std::string, std::string>> vertices;
};

// The ENTITIES section's LWPOLYLINE or POLYLINE/VERTEX/SEQEND polylines.
inline std::vector<Polyline> Polylines(const std::vector<Group>& groups) {
    std::vector<Polyline> all;
    bool inEntities = false;
    std::string entity;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const Group& g = groups[i];
        if (g.code == 2 && i > 0 && groups[i - 1].value == "SECTION") inEntities = g.value == "ENTITIES";
        if (!inEntities) continue;
        if (g.code == 0) {
            entity = g.value;
            if (entity == "LWPOLYLINE" || entity == "POLYLINE") all.emplace_back();
            if (entity == "VERTEX") all.back().vertices.emplace_back();
            continue;
        }
        if (entity == "LWPOLYLINE") {
            if (g.code == 70) all.back().flags = std::atoi(g.value.c_str());
            if (g.code == 10) all.back().vertices.push_back({g.value, ""});
            if (g.code == 20) all.back().vertices.back().second = g.value;
        } else if (entity == "POLYLINE") {
            if (g.code == 70) all.back().flags = std::atoi(g.value.c_str());
        } else if (entity == "VERTEX") {
            if (g.code == 10) all.back().vertices.back().first = g.value;
            if (g.code == 20) all.back().vertices.back().second = g.value;
        }
    }
    return all;
}

}  // namespace dxf_groups
