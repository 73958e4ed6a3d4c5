// The text form of an animation description: one statement per line, numbers in C locale.
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "a3d_maker.hpp"

namespace zarvok::a3d_maker {
namespace {

// Turns the text form into an AnimationDescription. parse_description cuts the text into lines,
// strips comments and gives each remaining line to statement, which picks a branch by keyword and
// reads the rest through a Line, a word reader whose calls consume input in order. Mesh statements
// fill the latest mesh, so a mesh must be opened before them, while nodes go into a list of their
// own. The first line that cannot be read ends the parse.
class Line {
public:
    explicit Line(const std::string& text) : in_(text) {}

    bool word(std::string& out) { return static_cast<bool>(in_ >> out); }
    // Takes one whole word, then demands that strtof uses all of it: "1.5" passes and "1.5x"
    // fails. The finite check turns away "nan", "inf" and overflow such as "1e99". The out value
    // may be overwritten even when this returns false.
    bool number(float& out) {
        std::string text;
        if (!(in_ >> text)) return false;
        char* end = nullptr;
        out = std::strtof(text.c_str(), &end);
        return end != text.c_str() && *end == '\0' && std::isfinite(out);
    }
    // Goes through number, so "2" and "2.0" both give 2, while 2.5 fails because it differs from
    // its floor.
    bool integer(int& out) {
        float value = 0.0f;
        if (!number(value) || value != std::floor(value)) return false;
        out = static_cast<int>(value);
        return true;
    }
    bool hex(std::uint32_t& out) {
        std::string text;
        if (!(in_ >> text)) return false;
        char* end = nullptr;
        const unsigned long value = std::strtoul(text.c_str(), &end, 16);
        out = static_cast<std::uint32_t>(value);
        // Where unsigned long has 64 bits, a nine-digit value such as 1ff80ff80 parses and would
        // lose its top digit in the cast; this range test rejects it.
        return end != text.c_str() && *end == '\0' && value <= 0xFFFFFFFFul;
    }
    // Consumes a word to find out, so it has to be the last read of a statement.
    bool at_end() {
        std::string rest;
        return !(in_ >> rest);
    }

private:
    std::istringstream in_;
};

bool rectangle(Line& line, Rectangle& r) {
    if (!line.number(r.left) || !line.number(r.top) || !line.number(r.right) || !line.number(r.bottom)) return false;
    float z = 0.0f;
    // Z is optional: a line that ends after four numbers leaves it at 0.
    r.z = line.number(z) ? z : 0.0f;
    return true;
}

bool vector_key(Line& line, VectorKey& k, bool with_z) {
    if (!line.number(k.time) || !line.number(k.x) || !line.number(k.y)) return false;
    // Without with_z, z keeps its 0 and a further number stays unread, for the caller's at_end to
    // reject.
    return !with_z || line.number(k.z);
}

bool value_key(Line& line, ValueKey& k) { return line.number(k.time) && line.number(k.value); }

// One statement into the description; false when it is not understood.
bool statement(const std::string& keyword, Line& line, AnimationDescription& d, std::string& error) {
    if (keyword == "mesh") {
        d.meshes.emplace_back();
        return line.at_end();
    }
    // Handled ahead of the mesh check, so a node may stand before the first mesh or between the
    // statements of one without changing which mesh is the latest.
    if (keyword == "node") {
        NodeDescription node;
        if (!line.word(node.name) || !line.number(node.x) || !line.number(node.y) || !line.number(node.z)) return false;
        d.nodes.push_back(node);
        return line.at_end();
    }
    if (d.meshes.empty()) {
        error = "'" + keyword + "' comes before any 'mesh'";
        return false;
    }
    // Looked up afresh for each statement, since adding a mesh can move the vector's elements.
    MeshDescription& m = d.meshes.back();
    bool ok = false;
    if (keyword == "rect") {
        ok = rectangle(line, m.shape);
        return ok;
    } else if (keyword == "color") {
        ok = line.hex(m.color);
    } else if (keyword == "texture") {
        ok = line.word(m.texture);
    } else if (keyword == "textures") {
        // The loop reads to the end of the line, so no at_end check is needed. A second "textures"
        // line adds to the list.
        std::string name;
        while (line.word(name)) m.textures.push_back(name);
        return !m.textures.empty();
    } else if (keyword == "alpha") {
        ok = line.number(m.alpha);
    } else if (keyword == "blend") {
        ok = line.integer(m.blend_mode);
    } else if (keyword == "mode") {
        ok = line.integer(m.mode);
    } else if (keyword == "position" || keyword == "scale" || keyword == "uv-offset" || keyword == "uv-scale") {
        VectorKey k;
        // True only when the keyword begins with "uv-". Those keys are T U V, the others T X Y Z.
        const bool is_uv = keyword.rfind("uv-", 0) == 0;
        ok = vector_key(line, k, !is_uv);
        auto& keys = keyword == "position" ? m.position_keys
                     : keyword == "scale"  ? m.scale_keys
                     : keyword == "uv-offset" ? m.uv_offset_keys
                                              : m.uv_scale_keys;
        // Added even when the read failed; that does no harm, as the false result makes
        // parse_description give up on the whole text.
        keys.push_back(k);
    } else if (keyword == "rotation" || keyword == "fade" || keyword == "uv-rotation") {
        ValueKey k;
        ok = value_key(line, k);
        auto& keys = keyword == "rotation" ? m.rotation_keys : keyword == "fade" ? m.alpha_keys : m.uv_rotation_keys;
        keys.push_back(k);
    } else if (keyword == "sequence") {
        // Zero is the field's "no sequence" value, so a rate has to be positive.
        ok = line.number(m.sequence_fps) && m.sequence_fps > 0.0f;
    } else if (keyword == "switch") {
        IndexKey k;
        ok = line.number(k.time) && line.integer(k.index);
        m.switch_keys.push_back(k);
    } else if (keyword == "switch-duration") {
        ok = line.number(m.switch_duration);
    } else if (keyword == "morph") {
        MorphFrame frame;
        ok = line.number(frame.time) && rectangle(line, frame.shape);
        m.morph_frames.push_back(frame);
        return ok;
    } else {
        error = "unknown statement '" + keyword + "'";
        return false;
    }
    return ok && line.at_end();
}

}  // namespace

bool parse_description(const std::string& text, AnimationDescription& description, std::string& error) {
    // Starts from defaults, so nothing of the caller's earlier content survives. After a failure
    // it holds whatever was read up to that point.
    description = AnimationDescription();
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Counts blank and comment lines too, so that the number in an error matches a text
        // editor's.
        ++number;
        const std::size_t hash = raw.find('#');
        // The cut is made at the first "#" wherever it stands, so names cannot contain one.
        Line line(hash == std::string::npos ? raw : raw.substr(0, hash));
        std::string keyword;
        if (!line.word(keyword)) continue;
        std::string reason;
        if (!statement(keyword, line, description, reason)) {
            error = "line " + std::to_string(number) + ": " + (reason.empty() ? "cannot read '" + keyword + "'" : reason);
            return false;
        }
    }
    if (description.meshes.empty()) {
        error = "the description has no mesh";
        return false;
    }
    return true;
}

const char* example_description() {
    // The indentation is harmless because words are read past leading blanks. The third mesh has
    // no rect; its shapes come from the morph frames.
    return R"(
        mesh                      # turns, fades and scrolls
        rect -20 15 20 -15 1
        texture stone.png
        position 0 0 0 0
        position 2 10 5 0
        rotation 0 0
        rotation 2 90
        fade 0 1
        fade 2 0.5
        uv-offset 0 0 0
        uv-offset 2 0.5 0
        mode 2
        mesh                      # two textures in turn
        rect 0 0 10 -10
        textures stone.png glow.png
        sequence 2
        mesh                      # switches while it morphs
        color ff80ff80
        textures glow.png stone.png
        switch 0 1
        switch 1 0
        morph 0 -5 5 5 -5
        morph 2 -10 10 10 -10
        node hand 3 4 0
    )";
}

}  // namespace zarvok::a3d_maker
