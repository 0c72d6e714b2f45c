#pragma once
// sonavex-reviews, the sysop's review tool: list, show, delete, export and import of the
// reviews in "sonavex.dat" of the current directory, while doors run on it, the web page of
// them, and the packets that share them with other boards.

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace sonavex {

// Runs one command line (the words after the program name), printing to out and err ("import -"
// reads in); gives the exit code: 0 done, 1 failed (said on err), 2 a command line it does not
// understand. A file operation that fails half-way ends the program with its run-time error code.
// board is the board's name (BBSNAME of sonx.ctl, code page 437) that the web page carries; the
// page names none without it. net_name is NETNAME of sonx.ctl as written, the board's name in
// the network, which the net commands need.
int reviews_run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                std::ostream& err, std::string_view board = {}, std::string_view net_name = {});

}  // namespace sonavex
