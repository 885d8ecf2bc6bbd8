// What the annunciator's unit tests share: a variable table of their own, a player that
// records, and the message boxes caught.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "annunciator/announce.h"
#include "annunciator/vars.h"
#include "logfixture.h"
#include "platform/msgbox.h"

namespace annuntest {

// Variables as plain maps; every SetInt is kept in order.
class FakeVars : public annun::VarAccess {
  public:
    bool Ready() override { return ready; }
    int GetInt(int index) override { return ints.count(index) ? ints[index] : 0; }
    double GetReal(int index) override { return reals.count(index) ? reals[index] : 0.0; }
    std::string GetText() override { return text; }
    void SetInt(int index, int value) override {
        ints[index] = value;
        writes.emplace_back(index, value);
    }

    bool ready = true;
    std::map<int, int> ints;
    std::map<int, double> reals;
    std::string text;
    std::vector<std::pair<int, int>> writes;
};

class RecordingPlayer : public annun::SoundPlayer {
  public:
    bool Play(const std::string& path, int volume) override {
        played.push_back(path);
        lastVolume = volume;
        return true;
    }
    std::vector<std::string> played;
    int lastVolume = -1;
};

// Message boxes as "caption: text" lines, for as long as it lives.
class BoxCatcher {
  public:
    BoxCatcher() {
        plat::SetMessageBoxSink([this](std::string_view caption, std::string_view text) {
            boxes.push_back(std::string(caption) + ": " + std::string(text));
        });
    }
    ~BoxCatcher() { plat::SetMessageBoxSink(nullptr); }
    std::vector<std::string> boxes;
};

// A settable clock for the quiet period.
inline uint32_t g_now = 0;
inline uint32_t FakeNow() {
    return g_now;
}

}  // namespace annuntest
