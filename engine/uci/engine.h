#pragma once

#include <istream>
#include <string>

#include "engine/position/position.h"

namespace jq {
inline namespace JQ_TIER_NS {

inline constexpr char DEFAULT_NET_FILE[] = "dravonix-20261030.nnue";

// The front end's engine object, one per process: the game position and the net settings.
class Engine {
  public:
    // The start position and no net.
    Engine();

    // Loads the default net from beside the executable or the working folder; when it cannot,
    // records and prints why and leaves the engine without a net.
    void load_default_net();

    // Makes the named net the engine's net: "" or "<empty>" unloads it; otherwise the name is
    // resolved with find_net_file and loaded. A failure leaves no net and prints why.
    void set_eval_file(const std::string& name);

    // True when a search must be refused because no net is active; prints the refusal line.
    bool require_net() const;

    // position startpos | fen <fields> [moves <tokens>]: all or nothing, at most one error line.
    void cmd_position(std::istream& args);
    // The board diagram and FEN of the d command, ending with a line end.
    std::string cmd_display() const;
    // "moves" and the legal moves of the position.
    std::string cmd_moves() const;

    Position position;
    std::string eval_file;          // the EvalFile value of the active net, as the user gave it
    std::string net_type = "auto";  // the kind of net an EvalFile load must give; any for auto
    std::string net_failure;        // why the default net is not in use; empty when none
    bool first_isready = true;
};

}  // namespace JQ_TIER_NS
}  // namespace jq
