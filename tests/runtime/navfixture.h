// A fixture for the navigation database: a log in a fresh working folder, message
// boxes collected, and small databases written and loaded from records.
#pragma once

#include <stdlib.h>

#include <string>
#include <utility>
#include <vector>

#include "logfixture.h"
#include "platform/msgbox.h"
#include "runtime/config.h"
#include "runtime/fixedtext.h"
#include "runtime/navdb.h"

// Builds a navaid with only identifier, position, type and frequency set; the identifier goes
// through CopyText into the fixed field.
inline rt::NavAidRec NavAid(const char* ident, double lat, double lon, int32_t type = 1,
                            int32_t freq = 11680) {
    rt::NavAidRec r;
    rt::CopyText(r.ident, ident);
    r.latitude = lat;
    r.longitude = lon;
    r.stationType = type;
    r.frequency = freq;
    return r;
}

inline rt::WayPointRec WayPoint(const char* ident, double lat, double lon) {
    rt::WayPointRec r;
    rt::CopyText(r.ident, ident);
    r.latitude = lat;
    r.longitude = lon;
    return r;
}

// The runway count is the full vector size, but lengths are stored only for entries that fit; feet
// become nautical miles by dividing by 6076, so 11901 ft is about 1.9587 NM.
inline rt::AirportRec Airport(const char* ident, double lat, double lon,
                              std::vector<double> runwayFeet = {}) {
    rt::AirportRec r;
    rt::CopyText(r.ident, ident);
    r.latitude = lat;
    r.longitude = lon;
    r.SetRunwayCount(static_cast<int32_t>(runwayFeet.size()));
    for (size_t i = 0; i < runwayFeet.size() && i < r.runways.size(); ++i)
        r.runways[i].lengthNm = runwayFeet[i] / 6076.0;
    return r;
}

class NavDbTest : public LogInTempDir {
  protected:
    void SetUp() override {
        LogInTempDir::SetUp();
        // Parameters are reset each test so a navAddCount set by an earlier test does not carry
        // over.
        rt::Params() = rt::Parameters{};
        plat::SetMessageBoxSink([this](std::string_view caption, std::string_view text) {
            boxes_.emplace_back(std::string(caption), std::string(text));
        });
    }
    void TearDown() override {
        // The sink captures this, so it is removed before the fixture goes away.
        plat::SetMessageBoxSink(nullptr);
        ::unsetenv("COCKPIT_HEADLESS");
        LogInTempDir::TearDown();
    }
    // Message boxes go to standard error and the log, as in a headless program (for
    // the tests that watch a process end).
    void BoxesToStandardError() {
        plat::SetMessageBoxSink(nullptr);
        ::setenv("COCKPIT_HEADLESS", "1", 1);
    }
    void Load(const std::vector<rt::NavAidRec>& n, const std::vector<rt::WayPointRec>& w = {},
              const std::vector<rt::AirportRec>& a = {}) {
        // Encodes the records into HlxData.dat in the temporary directory and loads that file.
        testenv::WriteFile(dir_ / "HlxData.dat", rt::EncodeNavDatabase(n, w, a));
        rt::LoadNavDatabase();
    }
    // Only an exact match of both caption and text counts.
    bool Boxed(const std::string& caption, const std::string& text) const {
        for (const auto& [c, t] : boxes_)
            if (c == caption && t == text) return true;
        return false;
    }
    // A substring search over the whole log so far.
    bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }

    std::vector<std::pair<std::string, std::string>> boxes_;
};
