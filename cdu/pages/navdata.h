// The NAV DATA group as another page opens it: AIRPORT DATA of a named airport, whose
// <RETURN leads back to that page.
#pragma once

#include <string_view>

namespace cdu {

// Forgets the airport name of AIRPORT DATA.
void ClearNavDataAirport();
// The name becomes the AIRPORT DATA name, found or not; when the database holds such an
// airport, AIRPORT DATA shows it and its <RETURN leads to returnPage. False when it
// holds none: the current page stays.
bool ShowAirportData(std::string_view name, int returnPage);

}  // namespace cdu
