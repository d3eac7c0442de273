#pragma once

namespace quenlark::lumatrope {

// The clip players the video back end makes. Only their ownership is settled here: what
// a player does (loading an asset, following the song, giving its texture) comes with
// the players themselves.
class PlayerBase {
  public:
    PlayerBase() = default;
    virtual ~PlayerBase() = default;

    PlayerBase(const PlayerBase&) = delete;
    PlayerBase& operator=(const PlayerBase&) = delete;
};

class ArrangementViewPlayer : public PlayerBase {};
class SessionViewPlayer : public PlayerBase {};

} // namespace quenlark::lumatrope
