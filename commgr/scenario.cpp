#include "commgr/scenario.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "runtime/fixedtext.h"

namespace cm {

namespace {

bool ToDouble(const std::string& s, double& v) {
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(v);
}

bool ToInt(const std::string& s, int& v) {
    char* end = nullptr;
    long l = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || end != s.c_str() + s.size() || l < INT32_MIN || l > INT32_MAX) return false;
    v = static_cast<int>(l);
    return true;
}

std::string Rest(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    const size_t b = rest.find_first_not_of(" \t");
    return b == std::string::npos ? std::string() : rest.substr(b);
}

// "-" stands for an empty text.
std::string Word(const std::string& w) {
    return w == "-" ? std::string() : w;
}

// Traffic texts may fill their whole field, without a terminator; longer ones are cut.
template <size_t N>
void Fill(std::array<char, N>& field, const std::string& word) {
    const std::string text = Word(word);
    field.fill(0);
    std::copy_n(text.begin(), std::min(N, text.size()), field.begin());
}

bool ParseLine(const std::string& raw, const rt::VarTable& types, ScenarioLine& l,
               std::string& why) {
    std::istringstream in(raw);
    std::string word;
    in >> word;
    if (!ToDouble(word, l.at) || l.at < 0) return why = "a time in seconds comes first", false;
    in >> word;
    if (word == "every") {
        std::string p;
        in >> p;
        if (!ToDouble(p, l.every) || l.every <= 0)
            return why = "every wants a positive period", false;
        in >> word;
    }
    auto variable = [&](int type) {
        std::string idx;
        in >> idx;
        if (!ToInt(idx, l.index) || l.index < 0 || l.index >= rt::STD_VAR_COUNT ||
            types[l.index].type != type)
            return why = "index " + idx + " is not a variable of this type", false;
        return true;
    };
    std::string value;
    if (word == "int" || word == "add") {
        l.action = word == "int" ? Action::SetInt : Action::AddInt;
        if (!variable(rt::kVarInteger)) return false;
        in >> value;
        if (!ToInt(value, l.intValue)) return why = "an integer value is missing", false;
    } else if (word == "real" || word == "addreal") {
        l.action = word == "real" ? Action::SetReal : Action::AddReal;
        if (!variable(rt::kVarReal)) return false;
        in >> value;
        if (!ToDouble(value, l.realValue)) return why = "a real value is missing", false;
    } else if (word == "text") {
        l.action = Action::SetText;
        if (!variable(rt::kVarText)) return false;
        in >> value;
        if (value.empty()) return why = "a text value is missing (- for empty)", false;
        l.text = Word(value);
        if (l.text.size() > 9) return why = "a text value holds at most 9 characters", false;
    } else if (word == "traffic") {
        std::string which, slot;
        in >> which >> slot;
        if (which != "air" && which != "ground")
            return why = "traffic air or traffic ground", false;
        l.index = which == "air" ? rt::kTrafficAirborne : rt::kTrafficGround;
        if (slot == "clear") {
            l.action = Action::ClearTraffic;
            return true;
        }
        l.action = Action::Traffic;
        if (!ToInt(slot, l.slot) || l.slot < 0 || l.slot >= 20)
            return why = "slot 0..19 expected", false;
        std::string id, phase, call, t2, t3, t4;
        in >> id >> phase >> call >> t2 >> t3 >> t4;
        if (!ToInt(id, l.record.identifier) || !ToInt(phase, l.record.phase) || t4.empty())
            return why = "identifier, phase, call sign and texts 2 to 4 expected", false;
        Fill(l.record.callSign, call);
        Fill(l.record.text2, t2);
        Fill(l.record.text3, t3);
        Fill(l.record.text4, t4);
        double* position[] = {&l.record.latitude, &l.record.longitude, &l.record.altitude,
                              &l.record.heading, &l.record.speed};
        for (double* p : position) {
            if (!(in >> value)) break;
            if (!ToDouble(value, *p)) return why = "bad number " + value, false;
        }
    } else if (word == "message") {
        l.action = Action::Message;
        in >> value;
        if (!ToInt(value, l.intValue) || l.intValue < 1 || l.intValue > 3)
            return why = "alarm class 1..3 expected", false;
        l.text = Rest(in);
        return true;
    } else if (word == "shutdown") {
        l.action = Action::Shutdown;
    } else {
        return why = "unknown command \"" + word + "\"", false;
    }
    if (!Rest(in).empty()) return why = "more words than the command takes", false;
    return true;
}

}  // namespace

bool ParseScenario(std::string_view text, const rt::VarTable& types,
                   std::vector<ScenarioLine>& lines, std::string& error) {
    std::istringstream in{std::string(text)};
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const size_t b = raw.find_first_not_of(" \t");
        if (b == std::string::npos || raw[b] == '#') continue;
        ScenarioLine l;
        l.lineNumber = number;
        l.source = raw.substr(b);
        std::string why;
        if (!ParseLine(raw, types, l, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        lines.push_back(std::move(l));
    }
    return true;
}

bool ScenarioPlayer::Play(double elapsed, Manager& m) {
    bool shutdown = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (next_[i] < 0 || next_[i] > elapsed) continue;
        const ScenarioLine& l = lines_[i];
        next_[i] = l.every > 0 ? next_[i] + l.every : -1.0;
        if (l.every <= 0)  // repeating lines would fill the log
            m.Note("Scenario line " + std::to_string(l.lineNumber) + ": " + l.source + "\n");
        switch (l.action) {
            case Action::SetInt:
                m.SetInteger(l.index, l.intValue);
                break;
            case Action::AddInt:
                m.AddInteger(l.index, l.intValue);
                break;
            case Action::SetReal:
                m.SetReal(l.index, l.realValue);
                break;
            case Action::AddReal:
                m.AddReal(l.index, l.realValue);
                break;
            case Action::SetText:
                m.SetText(l.index, l.text);
                break;
            case Action::Traffic:
                m.SetTrafficRecord(l.index, l.slot, l.record);
                break;
            case Action::ClearTraffic:
                m.ClearTraffic(l.index);
                break;
            case Action::Message:
                m.SendText(l.intValue, l.text);
                break;
            case Action::Shutdown:
                m.SendShutdown();
                shutdown = true;
                break;
        }
    }
    return shutdown;
}

bool ScenarioPlayer::Finished() const {
    for (double n : next_)
        if (n >= 0) return false;
    return true;
}

}  // namespace cm
