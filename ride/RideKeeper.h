#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Input.h"
#include "ride/RideFile.h"

/// Keeps every ride a player makes in a level: from the moment a level scene becomes active
/// it writes down the player's inputs (the riding controls held and let go, the buttons
/// tapped) with the frames between them, and when the level's complete or failed panel
/// shows the ride is over. A completed stunt or race ride that beats the one kept (or is
/// the first) is kept in the save folder as the level's ride file; a career level keeps its
/// best time left there. The rules never see any of it: no key of theirs is read or
/// written but the selected level and bike, to name the ride.
///
/// A launch object: it lives for the whole run, across scene loads.
class RideKeeper final : public engine::Behaviour {
    PILLION_BEHAVIOUR(RideKeeper)
public:
    static engine::StaticRef<RideKeeper> instance;

    /// Rides kept as a level's best since the game started, for scripts and tests.
    int kept = 0;
    /// Whether a ride is being written down (a level scene is active and has not ended).
    bool riding = false;

    void awake() override;
    void update() override;
    void reflect(engine::Reflector& r) override;

    /// The ride of the level under way, or of the last level played once it ended: its
    /// inputs so far and, once ended, its end. Empty mode before any level.
    RideFile lastRide() const;
    /// Whether the last ride has ended (its panel shows), whether it completed the level, and
    /// its seconds of game time from the level's start to its end.
    bool lastRideEnded() const { return ended_; }
    bool lastRideComplete() const { return complete_; }
    double lastRideTime() const { return time_; }
    /// The ride kept for a mode's level, when there is one that reads.
    std::optional<RideFile> best(std::string_view mode, int level) const;
    /// Looks at the level now, between its frames, as the next update would: a ride whose
    /// end panel shows has ended (for a replay's last frame, which no update follows).
    void look();
    /// A shared ride's offer taken up: the level selected and its scene loaded, as its level
    /// button would, when it is open; an error line and nothing more when it is not yet.
    void RideCareerLevel(int level);
    void RideStuntLevel(int level);
    void RideRaceLevel(int level);
    /// The physics steps since the level under way began.
    long long stepsIntoRide() const;

private:
    void observe(const engine::InputEvent& e);
    /// Starts writing down a ride when a level scene has become active since the last look.
    void follow();
    void begin();
    /// Ends the ride when the level's complete or failed panel shows.
    void checkEnd();
    void end(bool complete);
    void line(std::string text);
    void rideLevel(std::string_view mode, int level);

    int watcher_ = 0;
    unsigned long long seenLoads_ = 0;
    std::string mode_;
    int level_ = 0;
    int bike_ = 0;
    long long startFrame_ = 0, lastFrame_ = 0, startSteps_ = 0, seenSteps_ = 0;
    std::vector<std::string> lines_;
    bool ended_ = false;
    bool complete_ = false;
    double time_ = 0, timeLeft_ = 0;
};
