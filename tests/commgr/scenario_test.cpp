// Scenario files: their lines and their playing.
#include "commgr/scenario.h"

#include <gtest/gtest.h>

#include "runtime/fixedtext.h"
#include "testenv.h"

namespace {

// Builds a fresh table holding only the standard variables. The parser checks each index and value
// type against it, which is why index 11 is rejected for an int line but accepted for a real one.
rt::VarTable Types() {
    rt::VarTable t;
    rt::DefineStdVariables(t);
    return t;
}

// Only checks that the example file parses, and that it yields more than ten lines. The content of
// those lines is not checked.
TEST(Scenario, TheExampleInTheRepositoryReads) {
    std::vector<cm::ScenarioLine> lines;
    std::string error;
    ASSERT_TRUE(cm::ParseScenario(testenv::ReadFile(EXAMPLE_SCENARIO), Types(), lines, error))
        << error;
    EXPECT_GT(lines.size(), 10u);
}

TEST(Scenario, TheFlightInTheRepositoryReads) {
    std::vector<cm::ScenarioLine> lines;
    std::string error;
    ASSERT_TRUE(cm::ParseScenario(testenv::ReadFile(FLIGHT_SCENARIO), Types(), lines, error))
        << error;
    // Counts the parsed lines of one action. The flight file must hold exactly one fly line and
    // one plan line, and at least five traffic lines.
    auto count = [&](cm::Action a) {
        return std::count_if(lines.begin(), lines.end(),
                             [a](const cm::ScenarioLine& l) { return l.action == a; });
    };
    EXPECT_EQ(count(cm::Action::Fly), 1);
    EXPECT_EQ(count(cm::Action::Plan), 1);
    EXPECT_GE(count(cm::Action::Traffic), 5);
}

// Nine text lines give seven parsed lines. The comment line and the blank line produce nothing,
// yet they still count toward line numbers. A CRLF ending is accepted like a plain newline.
TEST(Scenario, LinesAreReadWithTheirParts) {
    const char* text =
        "# comment\n"
        "\n"
        "0.5 int 50 -7\r\n"
        "1 every 0.25 addreal 11 -0.5\n"
        "2 text 292 -\n"
        "3 traffic ground 19 -5 2 DLH4AB A320 EDDF 1210 50.1 8.6 364 270 12\n"
        "4 message 3 Engine fire   left\n"
        "5 traffic air clear\n"
        "9 shutdown\n";
    std::vector<cm::ScenarioLine> lines;
    std::string error;
    ASSERT_TRUE(cm::ParseScenario(text, Types(), lines, error)) << error;
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].lineNumber, 3);
    EXPECT_EQ(lines[0].intValue, -7);
    // The "every 0.25" prefix sets the repeat period, and the word after it is the action itself.
    EXPECT_DOUBLE_EQ(lines[1].every, 0.25);
    EXPECT_EQ(lines[1].action, cm::Action::AddReal);
    // A lone "-" stands for empty text.
    EXPECT_EQ(lines[2].text, "");
    // The test pins ground slot 19 to variable index 263. The record fields follow in order:
    // identifier, phase, call sign, three texts, latitude, longitude, altitude, heading and speed.
    EXPECT_EQ(lines[3].index, 263);
    EXPECT_EQ(lines[3].slot, 19);
    EXPECT_EQ(lines[3].record.identifier, -5);
    EXPECT_EQ(rt::TextOf(lines[3].record.callSign), "DLH4AB");
    EXPECT_EQ(rt::TextOf(lines[3].record.text4), "1210");
    EXPECT_DOUBLE_EQ(lines[3].record.speed, 12.0);
    // Message text after the alarm class is kept as written, with its inner runs of spaces.
    EXPECT_EQ(lines[4].text, "Engine fire   left");
    EXPECT_EQ(lines[5].action, cm::Action::ClearTraffic);
    EXPECT_EQ(lines[6].action, cm::Action::Shutdown);
}

TEST(Scenario, BadLinesNameTheirNumberAndFault) {
    struct Case {
        const char* line;
        const char* error;
    } cases[] = {
        {"x int 50 1", "line 2: a time in seconds comes first"},
        {"1 int 11 1", "line 2: index 11 is not a variable of this type"},
        {"1 int 299 1", "line 2: index 299 is not a variable of this type"},
        {"1 real 11 abc", "line 2: a real value is missing"},
        {"1 text 292 TOOLONGTEXT", "line 2: a text value holds at most 9 characters"},
        {"1 every 0 int 50 1", "line 2: every wants a positive period"},
        {"1 traffic sky 0 1 1 A B C D", "line 2: traffic air or traffic ground"},
        {"1 traffic air 20 1 1 A B C D", "line 2: slot 0..19 expected"},
        {"1 traffic air 0 1 1 A B C",
         "line 2: identifier, phase, call sign and texts 2 to 4 expected"},
        {"1 message 4 hi", "line 2: alarm class 1..3 expected"},
        {"1 int 50 1 2", "line 2: more words than the command takes"},
        {"1 jump", "line 2: unknown command \"jump\""},
    };
    for (const auto& c : cases) {
        std::vector<cm::ScenarioLine> lines;
        std::string error;
        EXPECT_FALSE(cm::ParseScenario(std::string("0 int 50 1\n") + c.line, Types(), lines, error))
            << c.line;
        EXPECT_EQ(error, c.error);
    }
}

// Two points of the demonstration world 63.5 NM apart, almost due south.
constexpr const char* kPoints =
    "point KDEN 39.8617 -104.6731\n"
    "point KCOS 38.8058 -104.7008\n";

// The two point lines define names that later fly and plan lines refer to. Points must come before
// their use.
TEST(Scenario, PointsFlightsPlansAndMovingTrafficAreRead) {
    const std::string text = std::string(kPoints) +
                             "0 fly KDEN 5434 KCOS 240 6187 KDEN 180 5434\n"
                             "2 every 10 until 60 plan CKP12 KDEN KCOS\n"
                             "3 plan - KCOS\n"
                             "4 traffic air 0 -1 140 UAL1 B738 KORD G12 39.7 -104.6 9000 250 "
                             "240 moving\n"
                             "5 every 2 fly KCOS 6187 KCOS 100 7000\n";
    std::vector<cm::ScenarioLine> lines;
    std::string error;
    ASSERT_TRUE(cm::ParseScenario(text, Types(), lines, error)) << error;
    ASSERT_EQ(lines.size(), 5u);  // the points are no lines of their own

    const cm::ScenarioLine& fly = lines[0];
    EXPECT_EQ(fly.lineNumber, 3);
    EXPECT_EQ(fly.action, cm::Action::Fly);
    EXPECT_DOUBLE_EQ(fly.every, 1.0);  // a position a second unless every says
    EXPECT_DOUBLE_EQ(fly.flight.start.latitude, 39.8617);
    EXPECT_DOUBLE_EQ(fly.flight.altitude, 5434);
    // The legs come as trios of point, speed and altitude: KCOS at 240 knots to 6187 ft, then back
    // to KDEN at 180 knots to 5434 ft.
    ASSERT_EQ(fly.flight.legs.size(), 2u);
    EXPECT_EQ(fly.flight.legs[0].name, "KCOS");
    EXPECT_DOUBLE_EQ(fly.flight.legs[0].to.longitude, -104.7008);
    EXPECT_DOUBLE_EQ(fly.flight.legs[0].knots, 240);
    EXPECT_DOUBLE_EQ(fly.flight.legs[1].altitude, 5434);
    EXPECT_DOUBLE_EQ(lines[4].every, 2.0);

    const cm::ScenarioLine& plan = lines[1];
    EXPECT_EQ(plan.action, cm::Action::Plan);
    EXPECT_DOUBLE_EQ(plan.until, 60);
    // legCount equals the number of points named. Serials count plan lines from 1, and complete
    // and active are both set.
    EXPECT_EQ(plan.plan.header.legCount, 2);
    EXPECT_EQ(plan.plan.header.serial, 1);
    EXPECT_EQ(plan.plan.header.complete, 1);
    EXPECT_EQ(plan.plan.header.active, 1);
    EXPECT_EQ(rt::TextOf(plan.plan.header.flightNumber), "CKP12");
    EXPECT_EQ(rt::TextOf(plan.plan.legs[1].name), "KCOS");
    EXPECT_EQ(plan.plan.legs[1].serial, 1);
    // Each leg carries its plan's serial and its own position in the plan.
    EXPECT_EQ(plan.plan.legs[1].index, 1);
    // Course and distance to the next point, as a cdu gives them.
    EXPECT_NEAR(plan.plan.legs[0].distance, 63.5, 0.5);
    EXPECT_NEAR(plan.plan.legs[0].bearing, 181.2, 0.5);
    EXPECT_EQ(rt::CheckFlightPlan(plan.plan), rt::PlanCheck::Ok);
    // Each plan line its own serial; "-" for no flight number.
    EXPECT_EQ(lines[2].plan.header.serial, 2);
    EXPECT_EQ(rt::TextOf(lines[2].plan.header.flightNumber), "");

    // A trailing "moving" sets the flag. The speed is the number just before it.
    EXPECT_TRUE(lines[3].moving);
    EXPECT_DOUBLE_EQ(lines[3].record.speed, 240);
}

TEST(Scenario, BadFlyingLinesNameTheirNumberAndFault) {
    std::vector<std::pair<std::string, std::string>> cases = {
        {"point KDEN 39.8617", "line 4: point wants a name, a latitude and a longitude"},
        {"point KDEN 39.8 -104.6", "line 4: point KDEN is named twice"},
        {"point LONGNAME10 39.8 -104.6", "line 4: a point name holds at most 9 characters"},
        {"point X 91 0", "line 4: a latitude -90..90 and a longitude -180..180 expected"},
        {"point X 0 -180.5", "line 4: a latitude -90..90 and a longitude -180..180 expected"},
        {"point X 1 2 3", "line 4: more words than the command takes"},
        {"1 fly KDEN 5434",
         "line 4: fly wants a start point and its altitude, then point, speed and altitude for "
         "every leg"},
        {"1 fly KDEN 5434 KCOS 240",
         "line 4: fly wants a start point and its altitude, then point, speed and altitude for "
         "every leg"},
        {"1 fly KDEN 5434 POWDR 240 9000",
         "line 4: unknown point \"POWDR\" (a point line names it first)"},
        {"1 fly KDEN 5434 KCOS 0 9000", "line 4: a speed above 0 knots expected, not 0"},
        {"1 fly KDEN high KCOS 240 9000", "line 4: bad altitude high"},
        {"1 plan CKP12", "line 4: plan wants a flight number (- for none) and 1 to 29 points"},
        {"1 plan FLIGHT12 KDEN KCOS", "line 4: a flight number holds at most 7 characters"},
        {"1 plan CKP12 KDEN SPRINGS",
         "line 4: unknown point \"SPRINGS\" (a point line names it first)"},
        {"1 every 2 until 1 int 50 1", "line 4: until wants a time after the line's own"},
        {"1 every 2 until x int 50 1", "line 4: until wants a time after the line's own"},
        {"1 traffic air 0 1 1 A B C D 39.7 -104.6 9000 250 moving",
         "line 4: moving wants the latitude, longitude, altitude, heading and speed before it"},
        {"1 traffic air 0 1 1 A B C D 39.7 -104.6 9000 250 240 flying",
         "line 4: more words than the command takes"},
    };
    // Thirty points exceed the limit of 29 and give the same error as too few points.
    std::string plan = "1 plan - ";
    for (int i = 0; i < 30; ++i) plan += "KDEN ";
    cases.emplace_back(plan, "line 4: plan wants a flight number (- for none) and 1 to 29 points");
    for (const auto& [line, want] : cases) {
        std::vector<cm::ScenarioLine> lines;
        std::string error;
        EXPECT_FALSE(
            cm::ParseScenario(std::string(kPoints) + "0 int 50 1\n" + line, Types(), lines, error))
            << line;
        EXPECT_EQ(error, want) << line;
    }
}

// The second leg goes from KCOS to KCOS, which is zero distance and so takes zero time. One
// 240-knot leg takes about 952 s, given 63.5 NM / 240 kn × 3600.
TEST(Scenario, AFlightFollowsItsLegsAndArrives) {
    cm::Flight f;
    f.start = {39.8617, -104.6731};
    f.altitude = 5000;
    const rt::Position kcos{38.8058, -104.7008};
    f.legs = {{"KCOS", kcos, 240, 9000}, {"KCOS", kcos, 100, 9000}, {"KDEN", f.start, 120, 6000}};
    const double nm = rt::DistanceNm(f.start, kcos);
    const double legSeconds = nm / 240 * 3600;  // about 16 minutes

    // At time 0 the state sits at the start point and altitude. It heads for the first leg's point
    // at that leg's speed.
    cm::FlightState s = cm::FlightAt(f, 0);
    EXPECT_DOUBLE_EQ(s.at.latitude, 39.8617);
    EXPECT_NEAR(s.heading, 181.2, 0.5);
    EXPECT_DOUBLE_EQ(s.altitude, 5000);
    EXPECT_DOUBLE_EQ(s.knots, 240);
    EXPECT_FALSE(s.arrived);

    // A minute in: 4 NM down the great circle, an even part of the climb.
    s = cm::FlightAt(f, 60);
    EXPECT_NEAR(rt::DistanceNm(f.start, s.at), 4.0, 1e-6);
    EXPECT_NEAR(rt::DistanceNm(s.at, kcos), nm - 4.0, 1e-6);
    EXPECT_NEAR(s.altitude, 5000 + 4000 * 60 / legSeconds, 1e-6);
    EXPECT_NEAR(s.heading, 181.2, 0.5);

    // The leg to the same point takes no time: from KCOS straight on to KDEN.
    s = cm::FlightAt(f, legSeconds + 60);
    EXPECT_NEAR(rt::DistanceNm(kcos, s.at), 2.0, 1e-6);
    EXPECT_DOUBLE_EQ(s.knots, 120);
    EXPECT_NEAR(s.heading, 1.2, 0.5);
    EXPECT_LT(s.altitude, 9000);

    // The return leg at 120 knots takes twice as long, so the flight lasts three legSeconds. One
    // second later it has arrived: final point and altitude, speed 0, last course kept.
    s = cm::FlightAt(f, 3 * legSeconds + 1);
    EXPECT_TRUE(s.arrived);
    EXPECT_DOUBLE_EQ(s.at.latitude, 39.8617);
    EXPECT_DOUBLE_EQ(s.altitude, 6000);
    EXPECT_DOUBLE_EQ(s.knots, 0);
    EXPECT_NEAR(s.heading, 1.2, 0.5);  // still on the last leg's course
}

// The moving line starts at time 5 with every 10, heading 90° at 360 knots. Movement is measured
// from the line's own time.
TEST(Scenario, MovingTrafficGoesOnItsHeadingAtItsSpeed) {
    std::vector<cm::ScenarioLine> lines;
    std::string error;
    ASSERT_TRUE(
        cm::ParseScenario("5 every 10 traffic air 4 -1 140 UAL1 B738 KORD G12 39.7 -104.6 "
                          "9000 90 360 moving\n"
                          "5 traffic ground 5 -2 136 DAL2 A321 KATL B4 38.8 -104.7 6187 0 "
                          "12\n",
                          Types(), lines, error))
        << error;
    EXPECT_DOUBLE_EQ(cm::TrafficAt(lines[0], 5).longitude, -104.6);
    // 10 s at 360 knots: 1 NM east.
    const rt::TrafficRecord moved = cm::TrafficAt(lines[0], 15);
    EXPECT_NEAR(rt::DistanceNm({39.7, -104.6}, {moved.latitude, moved.longitude}), 1.0, 1e-6);
    EXPECT_NEAR(rt::BearingDeg({39.7, -104.6}, {moved.latitude, moved.longitude}), 90, 0.01);
    EXPECT_DOUBLE_EQ(moved.altitude, 9000);
    EXPECT_EQ(rt::TextOf(moved.callSign), "UAL1");
    // Without "moving" a record stands where the line puts it.
    EXPECT_DOUBLE_EQ(cm::TrafficAt(lines[1], 100).latitude, 38.8);
}

// The fly line starts at time 10 from KCOS at 3600 knots, which is one NM a second, climbing 1000
// ft to 7000. The counter runs every 10 s until 15.
TEST(Scenario, PlayerFliesTheAircraftUntilItArrives) {
    std::vector<cm::ScenarioLine> lines;
    std::string error;
    ASSERT_TRUE(cm::ParseScenario(std::string(kPoints) + "10 fly KCOS 6000 KDEN 3600 7000\n"
                                                         "0 every 10 until 15 add 50 1\n",
                                  Types(), lines, error))
        << error;
    std::vector<std::string> log;
    cm::Manager m([&](const std::string& line) { log.push_back(line); });
    cm::ScenarioPlayer player(std::move(lines));
    player.Play(0, m);
    // Before time 10 the latitude keeps the manager's starting value.
    EXPECT_DOUBLE_EQ(m.Table()[cm::kVarLatitude].realValue, 38.8339);  // not flying yet

    // At time 10 the aircraft is at KCOS. Airspeed and ground speed both take the leg speed, and
    // the shown heading copies the heading.
    player.Play(10, m);  // at KCOS, heading north
    EXPECT_DOUBLE_EQ(m.Table()[cm::kVarLatitude].realValue, 38.8058);
    EXPECT_DOUBLE_EQ(m.Table()[cm::kVarAltitude].realValue, 6000);
    EXPECT_DOUBLE_EQ(m.Table()[cm::kVarAirspeed].realValue, 3600);
    EXPECT_DOUBLE_EQ(m.Table()[cm::kVarGroundSpeed].realValue, 3600);
    EXPECT_NEAR(m.Table()[cm::kVarHeading].realValue, 1.2, 0.5);
    EXPECT_DOUBLE_EQ(m.Table()[cm::kVarHeadingShown].realValue,
                     m.Table()[cm::kVarHeading].realValue);

    player.Play(11, m);  // a second later: a mile north, a little higher
    EXPECT_NEAR(rt::DistanceNm({38.8058, -104.7008}, {m.Table()[cm::kVarLatitude].realValue,
                                                      m.Table()[cm::kVarLongitude].realValue}),
                1.0, 1e-6);
    // One NM of the roughly 63.5 NM leg adds about 1000 / 63.5 ≈ 15.7 ft.
    EXPECT_NEAR(m.Table()[cm::kVarAltitude].realValue, 6000 + 1000 / 63.5, 0.1);

    // The leg takes about 64 s, so the aircraft has arrived well before 199. Arrival is logged
    // once, not on every later play.
    for (double t = 12; t < 200; t += 1) player.Play(t, m);
    EXPECT_DOUBLE_EQ(m.Table()[cm::kVarLatitude].realValue, 39.8617);
    EXPECT_DOUBLE_EQ(m.Table()[cm::kVarAltitude].realValue, 7000);
    EXPECT_DOUBLE_EQ(m.Table()[cm::kVarAirspeed].realValue, 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Scenario line 3: arrived at KDEN\n"), 1);
    // The counter stopped after 15 s: played at 0 and 10 only.
    EXPECT_EQ(m.Table()[50].intValue, 2);
    // Finished needs the flight to have arrived and the repeating counter to have stopped.
    EXPECT_TRUE(player.Finished());
}

TEST(Scenario, PlayerRunsLinesWhenDueAndRepeats) {
    std::vector<cm::ScenarioLine> lines;
    std::string error;
    ASSERT_TRUE(cm::ParseScenario("0 int 50 4\n1 every 0.5 add 50 1\n2 real 11 1.5\n3 shutdown\n",
                                  Types(), lines, error));
    std::vector<std::string> log;
    cm::Manager m([&](const std::string& line) { log.push_back(line); });
    cm::ScenarioPlayer player(std::move(lines));
    // Play returns false until a shutdown line runs.
    EXPECT_FALSE(player.Play(0.0, m));
    EXPECT_EQ(m.Table()[50].intValue, 4);
    // At 0.9 the line due at time 1 has not run yet.
    player.Play(0.9, m);
    EXPECT_EQ(m.Table()[50].intValue, 4);
    player.Play(1.0, m);
    player.Play(1.2, m);
    player.Play(1.5, m);
    // The add runs at 1.0 and 1.5. At 1.2 it is not yet due, since its next due time is 1.5.
    EXPECT_EQ(m.Table()[50].intValue, 6);
    EXPECT_DOUBLE_EQ(m.Table()[11].realValue, 38.8339);
    player.Play(2.0, m);
    EXPECT_DOUBLE_EQ(m.Table()[11].realValue, 1.5);
    // A repeating line with no until keeps the player unfinished.
    EXPECT_FALSE(player.Finished());  // the repeating line never ends
    EXPECT_TRUE(player.Play(3.0, m));
    // Only the lines that run once are logged. The repeating add line never appears.
    const std::vector<std::string> once = {"Scenario line 1: 0 int 50 4\n",
                                           "Scenario line 3: 2 real 11 1.5\n",
                                           "Scenario line 4: 3 shutdown\n"};
    std::vector<std::string> noted;
    for (const auto& l : log)
        if (l.rfind("Scenario line", 0) == 0) noted.push_back(l);
    EXPECT_EQ(noted, once);
}

}  // namespace
