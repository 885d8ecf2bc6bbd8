/*
 * Reads a runways CSV into a table keyed by airport ident, with one RunwayLine for each open
 * runway whose two ends both have valid coordinates. Columns are found by header name; the airport
 * and the four end-coordinate columns are required. Names, width and the closed flag read as empty
 * when their columns are missing.
 */
#include <cmath>

#include "tools/mapgen/sources.h"
#include "tools/navdb/csv.h"

namespace mapgen {

bool ReadRunways(const std::string& path, RunwayTable& runways, std::string& error) {
    // The table is cleared first, so it stays empty on either error.
    runways.clear();
    navdb::CsvFile csv;
    if (!csv.Open(path)) {
        error = "cannot read " + path;
        return false;
    }
    const int cApt = csv.Column("airport_ident"), cWidth = csv.Column("width_ft"),
              cClosed = csv.Column("closed");
    const int cName[2] = {csv.Column("le_ident"), csv.Column("he_ident")};
    const int cLat[2] = {csv.Column("le_latitude_deg"), csv.Column("he_latitude_deg")};
    const int cLon[2] = {csv.Column("le_longitude_deg"), csv.Column("he_longitude_deg")};
    for (int c : {cApt, cLat[0], cLat[1], cLon[0], cLon[1]})
        if (c < 0) {
            error = path + ": no airport_ident and runway end position columns";
            return false;
        }
    std::vector<std::string> f;
    bool ok = true;
    while (csv.Next(f, ok)) {
        const auto field = [&](int c) {
            // A missing column (-1) or a short row reads as empty text.
            return c >= 0 && c < static_cast<int>(f.size()) ? f[c] : "";
        };
        if (!ok || field(cApt).empty() || field(cClosed) == "1") continue;
        RunwayLine r;
        bool placed = true;
        for (int e = 0; e < 2; ++e) {
            double lat = 0, lon = 0;
            // Once one end fails, placed stays false and the remaining checks are skipped.
            placed = placed && navdb::ToDouble(field(cLat[e]), lat) &&
                     navdb::ToDouble(field(cLon[e]), lon) && std::fabs(lat) <= 90 &&
                     std::fabs(lon) <= 180;
            r.ends[e] = {lat, lon};
            r.names[e] = field(cName[e]).substr(0, 6);
        }
        if (!placed) continue;
        // The !(> 0) test also catches NaN.
        if (!navdb::ToDouble(field(cWidth), r.widthFt) || !(r.widthFt > 0) || r.widthFt > 1000)
            r.widthFt = 100;  // a runway without a width is drawn as a common one
        runways[field(cApt)].push_back(std::move(r));
    }
    return true;
}

}  // namespace mapgen
