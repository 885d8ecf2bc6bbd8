// Procedure text files in the shape of the pilot's own procedure files, read strictly
// for the store: every name and count checked against what the cdu's readers take.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cdu/storeformat.h"

namespace procstore {

struct Problems {
    std::vector<std::string> errors;    // the file is refused
    std::vector<std::string> warnings;  // stored, but a reader will refuse or cut it
};

// Parses one file (file is its name in the messages) into out.
bool ParseProcFile(std::string_view text, const std::string& file, cdu::StoreAirport& out,
                   Problems& problems);
// Checks the whole store: the number of airports and names used twice.
bool CheckStore(const std::vector<cdu::StoreAirport>& airports, Problems& problems);
// Reads the store's two files' bytes back into airports; false with errors.
bool ReadStore(std::string_view index, std::string_view data, std::vector<cdu::StoreAirport>& out,
               Problems& problems);

}  // namespace procstore
