// Every sound the game, its buttons and the options page name, synthesised: short, each with its
// own shape (pops, chimes, knocks, booms, crackles, sweeps) so they are told apart by ear.
#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <map>
#include <tuple>

#include "parts.hpp"
#include "skin_builder.hpp"
#include "synth.hpp"

namespace zarvok_content {

namespace {

// Note i starts at i * spacing and runs for four times its decay, so catch_bonus (spacing 0.06,
// decay 0.09) starts its notes at 0, 0.06, 0.12 and 0.18, each 0.36 long. A spacing of 0 strikes
// all the notes together.
Samples chord(const std::vector<double>& freqs, double spacing, double decay, int wave, double fm_ratio = 0,
              double fm_index = 0) {
    Samples s;
    for (std::size_t i = 0; i < freqs.size(); ++i)
        add_voice(s, Voice{i * spacing, decay * 4, freqs[i], 0, 0.004, decay, 0.5, fm_ratio, fm_index, 0, wave});
    return s;
}

// Maps a sound's name to a function that renders it. Nothing is rendered here: write_sounds calls
// each function later and uses the key as the file name, so renaming a key renames the file.
std::map<std::string, std::function<Samples()>> recipes() {
    std::map<std::string, std::function<Samples()>> r;
    r["ball_consuming"] = [] {
        // The last note starts at 0.06 and runs 0.24, so the chord ends at 0.30; the short falling
        // voice added at 0 lies wholly under its start.
        Samples s = chord({880, 1320, 1760}, 0.03, 0.06, 0, 2, 1.5);
        add_voice(s, Voice{0, 0.08, 2400, 600, 0.001, 0.02, 0.4, 0, 0, 0.7});
        return s;
    };
    r["catch_bonus"] = [] { return chord({523, 659, 784, 1047}, 0.06, 0.09, 1); };
    r["sequence_roll_in_complete"] = [] {
        Samples s;
        add_voice(s, Voice{0, 0.5, 160, 60, 0.01, 0.15, 0.8, 0.5, 2, 0.2});
        return s;
    };
    // Every sound is brought to one peak level, so the intensive lightning differs by its shape, not
    // its gain: more crackles over a deeper rumble.
    for (const auto& [name, crackles, rumble] : {std::tuple{"lightning", 6, 90.0}, std::tuple{"lightning_intensive", 8, 60.0}}) {
        // Plain copies, because C++17 lambdas cannot capture structured bindings; they are
        // captured by value, as the recipe runs after this loop has ended.
        const int n = crackles;
        const double low = rumble;
        r[name] = [n, low] {
            Samples s;
            // Each crackle starts 0.045 later and 300 lower than the one before. The eighth starts
            // at 900, still above the 800 it sweeps to; a ninth would start at 600 and rise
            // instead.
            for (int k = 0; k < n; ++k) add_voice(s, Voice{k * 0.045, 0.12, 3000.0 - k * 300, 800, 0.001, 0.03, 0.6, 0, 0, 0.9}, k + 3);
            add_voice(s, Voice{0, 0.4, low, low * 0.55, 0.005, 0.12, 0.36, 0, 0, 0.3});
            return s;
        };
    }
    r["intensify"] = [] {
        Samples s;
        add_voice(s, Voice{0, 0.45, 220, 880, 0.05, 0.4, 0.6, 1.5, 3, 0, 1});
        return s;
    };
    r["ballfree_hit"] = [] {
        Samples s;
        add_voice(s, Voice{0, 0.08, 1200, 700, 0.001, 0.015, 0.8, 3.5, 4, 0.15});
        return s;
    };
    for (const auto& [name, len] : {std::pair{"bomb", 0.6}, std::pair{"bomb_intensive", 0.9}}) {
        const double l = len;
        r[name] = [l] {
            Samples s;
            // The decay follows the length, 0.2 for 0.6 and 0.3 for 0.9, so the longer bomb is
            // stretched as a whole rather than given a quiet tail.
            add_voice(s, Voice{0, l, 400, 40, 0.002, l / 3, 1.0, 0, 0, 0.95}, 11);
            add_voice(s, Voice{0, l, 70, 35, 0.003, l / 3, 0.7});
            return s;
        };
    }
    r["sequences_connection"] = [] {
        Samples s;
        add_voice(s, Voice{0, 0.06, 700, 500, 0.001, 0.012, 0.8, 2.7, 3, 0.2});
        add_voice(s, Voice{0.05, 0.06, 900, 650, 0.001, 0.012, 0.6, 2.7, 3, 0.2});
        return s;
    };
    r["shoot"] = [] {
        Samples s;
        add_voice(s, Voice{0, 0.18, 300, 900, 0.002, 0.06, 0.7, 1, 2, 0.35});
        return s;
    };
    r["complete_effect"] = [] { return chord({784, 988, 1175, 1568}, 0.0, 0.35, 0, 3.5, 1.2); };
    r["complete_effect_start"] = [] { return chord({392, 523, 659, 784, 1047}, 0.09, 0.12, 1); };
    for (const auto& [name, base] : {std::pair{"aiming_hit", 660.0}, std::pair{"aiming_hit_intensive", 440.0}}) {
        const double b = base;
        r[name] = [b] {
            Samples s;
            // Falls one octave to the base: 1320 to 660, or 880 to 440 for the intensive hit. The
            // low thud after it is the same in both.
            add_voice(s, Voice{0, 0.3, b * 2, b, 0.002, 0.08, 0.7, 1.41, 5, 0.1});
            add_voice(s, Voice{0.02, 0.3, 120, 60, 0.002, 0.08, 0.5, 0, 0, 0.6});
            return s;
        };
    }
    r["medal_start_fly"] = [] {
        Samples s;
        add_voice(s, Voice{0, 0.5, 500, 1500, 0.05, 0.3, 0.5, 0, 0, 0.6});
        add_voice(s, Voice{0, 0.5, 700, 2100, 0.05, 0.3, 0.3, 0, 0, 0, 1});
        return s;
    };
    r["medal_arrive"] = [] { return chord({1047, 1568, 2093}, 0.0, 0.5, 0, 2.76, 2.5); };
    r["sequence_roll"] = [] {
        // Loops while chains roll: a steady low rumble whose ends meet.
        Samples s;
        // A decay of 1000 against a length of 1.0 keeps the level practically flat, and there is
        // no attack, so the loop does not pulse at each repeat.
        add_voice(s, Voice{0, 1.0, 85, 0, 0.0, 1000, 0.6, 0, 0, 0.8}, 5);
        add_voice(s, Voice{0, 1.0, 55, 0, 0.0, 1000, 0.3});
        return s;
    };
    r["btn_activated"] = [] { return chord({1200}, 0, 0.03, 0); };
    r["btn_deactivated"] = [] { return chord({900}, 0, 0.02, 0); };
    r["btn_selected"] = [] { return chord({660, 990}, 0.03, 0.05, 1); };
    r["btn_deselected"] = [] { return chord({520}, 0, 0.04, 1); };
    r["measure"] = [] { return chord({880, 1108}, 0.08, 0.1, 0, 1, 0.5); };
    return r;
}

}  // namespace

void write_sounds(Output& out) {
    const auto all = recipes();
    // Checked before the first write, so a missing recipe stops the build with no sound written.
    // The check runs one way: a recipe that kGameSounds does not list is still written.
    for (std::size_t i = 0; i < kGameSoundCount; ++i)
        if (all.count(kGameSounds[i]) == 0) throw std::runtime_error(std::string("no recipe for sound ") + kGameSounds[i]);
    for (const auto& [name, recipe] : all) {
        Samples s = recipe();
        // The rolling loop keeps full level at its ends; the others fade out.
        if (name == "sequence_roll") {
            // One gain for the whole loop: its largest absolute sample lands on kRollingLoopPeak.
            // The division needs at least one non-zero sample.
            float top = 0;
            for (float v : s) top = std::max(top, std::fabs(v));
            for (float& v : s) v = static_cast<float>(v * kRollingLoopPeak / top);
        } else {
            finish(s);
        }
        out.write("data/sounds/" + name + ".wav", wave_file(s));
    }
}

}  // namespace zarvok_content
