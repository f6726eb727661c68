// Self-play smoke test: two instances of the engine play short games
// against each other through this driver, which keeps the game and the
// clocks as an interface does and judges every move with the engine's own
// move generator. Usage: selfplay PROGRAM [SECOND_PROGRAM]
#include <sys/stat.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/movegeneration.h"
#include "board/position.h"
#include "tests/engine_process.h"
#include "tests/test_support.h"

namespace {

// Runs a fixed list of matches between two engine processes over the UCI protocol and exits
// nonzero if one fails. A Game starts both engines, then asks the side to move for an answer, ply
// by ply, charges the time used to its clock, checks the answer for legality and only then
// advances its own board. The board and the list of move texts advance together: the first serves
// to judge moves, the second to build the position commands. Failures travel upwards as strings,
// where an empty one means success, and main prints both dialogues for a failed match.
constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Scheduling noise of a loaded machine that the clock forgives.
constexpr std::int64_t CLOCK_GRACE = 150;
// Beyond the clock, how long a "bestmove" may take before the engine counts
// as hanging.
constexpr int HANG_TIMEOUT = 10000;

// The match table in main fills the fields by position, so their order matters. A nonzero moveTime
// overrides the clock fields: goCommand then sends only movetime, and playMove leaves both clocks
// alone.
struct TimeControl {
    const char* name;
    std::int64_t base;       // ms
    std::int64_t increment;  // ms
    int movesPerControl;     // 0: the whole game
    std::int64_t moveTime;   // ms; 0: clocks
    int maxPlies;
};

struct Player {
    // Indexes the program list, which main always fills with two entries.
    int program;  // 0 first program, 1 second
    int threads;
    bool ponder;
};

struct Match {
    TimeControl control;
    Player white, black;
};

// Steady time does not jump when the system time is set, so the difference of two values is a true
// duration.
std::int64_t now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Side {
    EngineProcess engine;
    Player player;
    // Time left in ms. It starts at the control's base, and between moves it is not negative,
    // because playMove raises a forgiven overrun to zero.
    std::int64_t clock = 0;
    std::string ponderMove;  // the move it ponders on, "" when not pondering
    std::string ponderGo;    // the position it ponders
};

class Game {
public:
    Game(const Match& match, const std::vector<std::string>& programs)
        : match_(match), programs_(programs) {
        Position start;
        // This must stay the same position as the "startpos" sent to the engines, or their moves
        // would be judged on a different board.
        readPlayableFen(START_FEN, &start);
        setBasePosition(board_.get(), &start);
    }

    // "" when the game went well, else what went wrong.
    std::string play() {
        // Indexed by activeColor, so this relies on WHITE being 0 and BLACK being 1.
        Side* sides[2] = {&white_, &black_};
        white_.player = match_.white;
        black_.player = match_.black;
        for (Side* side : sides) {
            const std::string error = startEngine(side);
            if (!error.empty()) return error;
            side->clock = match_.control.base;
        }
        for (int ply = 0; ply < match_.control.maxPlies; ply++) {
            Movelist legal;
            getLegalMoves(board_.get(), &legal);
            // No legal move covers both mate and stalemate, and 100 half-moves is the fifty-move
            // rule. Repetitions do not end the game; maxPlies bounds it.
            if (legal.numberOfMoves == 0 || board_->singlePosition.halfMoveClock >= 100) break;
            const int color = board_->singlePosition.activeColor;
            std::string error = playMove(sides[color], sides[1 - color], ply);
            if (!error.empty()) return error;
        }
        for (Side* side : sides) {
            // An engine may still be pondering when the game ends, so its last bestmove is
            // collected before it is told to quit.
            std::string error = finishPonder(side);
            if (!error.empty()) return error;
            side->engine.send("quit");
            const int code = side->engine.waitForExit(3000);
            if (code != 0) return "exit code " + std::to_string(code) + " after quit";
        }
        return "";
    }

    int plies() const { return static_cast<int>(moves_.size()); }
    std::int64_t lowestClock() const { return lowestClock_; }
    std::string transcript(int color) const {
        return (color == WHITE ? white_ : black_).engine.transcriptText();
    }

private:
    std::string startEngine(Side* side) {
        const std::string& program = programs_[side->player.program];
        // Each side in a folder of the working directory, for its own log.
        const std::string directory = side == &white_ ? "white" : "black";
        // The result is ignored because the folder already exists from the second match on; a
        // folder that is really missing is left for the start of the engine to deal with.
        mkdir(directory.c_str(), 0755);
        if (!side->engine.start(program, directory)) return "cannot start " + program;
        side->engine.send("uci");
        if (!side->engine.waitFor("uciok", 5000, nullptr)) return "no uciok";
        side->engine.send("setoption name Number Of Threads value " +
                          std::to_string(side->player.threads));
        side->engine.send("ucinewgame");
        side->engine.send("isready");
        // Waiting for readyok keeps the engine's setup time off its clock, which first runs in
        // playMove.
        if (!side->engine.waitFor("readyok", 5000, nullptr)) return "no readyok";
        return "";
    }

    // The extra move is one not yet played, the expected reply for a ponder search. With e2e4
    // played and e7e5 as extra this gives "position startpos moves e2e4 e7e5".
    std::string positionCommand(const std::string& extra = "") const {
        std::string command = "position startpos";
        if (!moves_.empty() || !extra.empty()) command += " moves";
        for (const std::string& move : moves_) command += " " + move;
        if (!extra.empty()) command += " " + extra;
        return command;
    }

    std::string goCommand(bool ponder) const {
        const TimeControl& tc = match_.control;
        std::string command = ponder ? "go ponder" : "go";
        if (tc.moveTime > 0) return command + " movetime " + std::to_string(tc.moveTime);
        command +=
            " wtime " + std::to_string(white_.clock) + " btime " + std::to_string(black_.clock);
        if (tc.increment > 0) {
            command +=
                " winc " + std::to_string(tc.increment) + " binc " + std::to_string(tc.increment);
        }
        if (tc.movesPerControl > 0) {
            // Full moves left until the next control, this one included. With 40 moves per
            // control, move 1 gives 40 - 0 = 40, move 40 gives 40 - 39 = 1, and move 41 starts
            // again at 40.
            const int moveIndex = board_->singlePosition.moveNumber - 1;
            command +=
                " movestogo " + std::to_string(tc.movesPerControl - moveIndex % tc.movesPerControl);
        }
        return command;
    }

    // Checks the answer against the position to move in; returns the move.
    std::string judge(const std::string& line, const Position& position, std::string* ponder,
                      std::string* error) {
        // For "bestmove e2e4 ponder e7e5" the rest is "e2e4 ponder e7e5" with the blank at 4, so
        // the move is "e2e4" and the ponder move starts at 4 + 8 = 12. Without a blank, substr
        // takes the whole rest and the ponder move stays empty.
        const std::string prefix = "bestmove ";
        std::string rest = line.substr(prefix.size());
        const std::size_t blank = rest.find(' ');
        const std::string best = rest.substr(0, blank);
        *ponder = "";
        if (blank != std::string::npos && rest.compare(blank, 8, " ponder ") == 0) {
            *ponder = rest.substr(blank + 8);
        }
        Movelist legal;
        // A separate Variation lets the ponder move be tried without touching the game's board.
        auto scratch = std::make_unique<Variation>();
        setBasePosition(scratch.get(), &position);
        getLegalMoves(scratch.get(), &legal);
        for (int i = 0; i < legal.numberOfMoves; i++) {
            if (moveToText(legal.moves[i]) != best) continue;
            // The ponder move is the opponent's reply, so it has to be legal after the best move
            // has been made. An illegal one fails the game even though the best move itself is
            // legal.
            if (!ponder->empty()) {
                makeMove(scratch.get(), legal.moves[i]);
                setBasePosition(scratch.get(), &scratch->singlePosition);
                Movelist replies;
                getLegalMoves(scratch.get(), &replies);
                bool found = false;
                for (int j = 0; j < replies.numberOfMoves; j++) {
                    found = found || moveToText(replies.moves[j]) == *ponder;
                }
                if (!found) *error = "illegal ponder move in: " + line;
            }
            return best;
        }
        *error = "illegal move in: " + line;
        return "";
    }

    // Ends a ponder search that missed; its answer must still come.
    std::string finishPonder(Side* side) {
        // A nonempty ponderMove means that the engine still owes a bestmove. With nothing owed,
        // waiting here would run into the timeout.
        if (side->ponderMove.empty()) return "";
        side->engine.send("stop");
        std::string line;
        if (!side->engine.waitFor("bestmove", HANG_TIMEOUT, &line)) {
            return "no bestmove after stop of a ponder search";
        }
        side->ponderMove = "";
        return "";
    }

    // Plays one ply for the mover: gets the answer, charges the clock, judges the move, plays it
    // and may start a ponder search. The board and the move list change only after the move has
    // passed the judge.
    std::string playMove(Side* mover, Side* other, int ply) {
        (void)ply;
        const Position position = board_->singlePosition;
        const std::string expectedPonderMove = moves_.empty() ? "" : moves_.back();
        std::int64_t started;
        // The last played move is the opponent's reply to the mover's previous move. If it is the
        // one pondered on, the engine already has the right position and time values, so ponderhit
        // suffices and its clock starts now.
        if (!mover->ponderMove.empty() && mover->ponderMove == expectedPonderMove) {
            mover->engine.send("ponderhit");
            started = now();
        } else {
            // The answer to the missed ponder search must be read before the new go, or it would
            // be taken for the answer to the new search. This happens before the clock starts, so
            // the mover is not charged for it.
            std::string error = finishPonder(mover);
            if (!error.empty()) return error;
            mover->engine.send(positionCommand());
            started = now();
            mover->engine.send(goCommand(false));
        }
        mover->ponderMove = "";

        std::string line;
        // With 1000 ms on the clock the wait lasts up to 11000 ms, so a late answer is reported as
        // a time loss with its amount and only a much later one as missing.
        const int timeout = static_cast<int>(
            (match_.control.moveTime > 0 ? match_.control.moveTime : mover->clock) + HANG_TIMEOUT);
        if (!mover->engine.waitFor("bestmove", timeout, &line)) return "no bestmove";
        const std::int64_t used = now() - started;

        if (match_.control.moveTime > 0) {
            if (used > match_.control.moveTime + CLOCK_GRACE) {
                return "movetime overrun by " + std::to_string(used - match_.control.moveTime);
            }
        } else {
            mover->clock -= used;
            // Recorded before the clamp and the increment, so it can be negative. With 100 ms left
            // and 180 used, -80 is recorded and forgiven, the clock goes to 0, and an increment of
            // 100 brings it back to 100.
            if (mover->clock < lowestClock_) lowestClock_ = mover->clock;
            if (mover->clock < -CLOCK_GRACE) return "lost on time: " + std::to_string(mover->clock);
            if (mover->clock < 0) mover->clock = 0;
            mover->clock += match_.control.increment;
            // The position is the one before the move, so this holds when Black completes the last
            // move of a control. Both sides are credited together, before White begins the next
            // one.
            if (match_.control.movesPerControl > 0 && position.activeColor == BLACK &&
                position.moveNumber % match_.control.movesPerControl == 0) {
                white_.clock += match_.control.base;
                black_.clock += match_.control.base;
            }
        }

        std::string ponder, error;
        const std::string best = judge(line, position, &ponder, &error);
        if (!error.empty()) return error;
        makeMove(board_.get(), moveFromText(best));
        // The full move number goes up once Black has moved; movestogo and the time control credit
        // are computed from it.
        if (board_->singlePosition.activeColor == WHITE) board_->singlePosition.moveNumber++;
        setBasePosition(board_.get(), &board_->singlePosition);
        moves_.push_back(best);

        // The move just played is already in the list, so the command adds only the expected
        // reply. Setting ponderMove records the owed answer, which the mover's next turn or the
        // end of the game collects.
        if (mover->player.ponder && !ponder.empty()) {
            mover->engine.send(positionCommand(ponder));
            mover->engine.send(goCommand(true));
            mover->ponderMove = ponder;
        }
        (void)other;
        return "";
    }

    Match match_;
    std::vector<std::string> programs_;
    std::unique_ptr<Variation> board_{new Variation{}};
    std::vector<std::string> moves_;
    Side white_, black_;
    // Keeps this value when no clock is charged, as in movetime games, for which main prints 0
    // instead.
    std::int64_t lowestClock_ = INT64_MAX;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: selfplay PROGRAM [SECOND_PROGRAM]\n");
        return 2;
    }
    initializeEngineForTests();
    // With a single argument the program plays against itself.
    const std::vector<std::string> programs = {argv[1], argc > 2 ? argv[2] : argv[1]};

    // program, threads, ponder
    const std::vector<Match> matches = {
        {{"1+0.01", 1000, 10, 0, 0, 80}, {0, 1, false}, {1, 1, false}},
        {{"0.1+0.1", 100, 100, 0, 0, 40}, {0, 1, true}, {0, 4, false}},
        {{"2+3 from a low clock", 2000, 3000, 0, 0, 6}, {1, 1, false}, {0, 1, true}},
        {{"40 moves in 1 s", 1000, 0, 40, 0, 100}, {0, 4, false}, {1, 1, true}},
        {{"movetime 10", 0, 0, 0, 10, 60}, {1, 4, true}, {0, 1, false}},
        {{"movetime 100", 0, 0, 0, 100, 16}, {0, 1, false}, {1, 4, false}},
    };
    int failures = 0;
    for (const Match& match : matches) {
        // A new Game per match means new engine processes, so no engine state in memory carries
        // over.
        Game game(match, programs);
        const std::int64_t started = now();
        const std::string error = game.play();
        std::printf("%-22s white %s %dT%s, black %s %dT%s: %d plies in %" PRId64
                    " ms, lowest clock %" PRId64 " ms%s%s\n",
                    match.control.name, match.white.program ? "i386" : "x86-64",
                    match.white.threads, match.white.ponder ? " ponder" : "",
                    match.black.program ? "i386" : "x86-64", match.black.threads,
                    match.black.ponder ? " ponder" : "", game.plies(), now() - started,
                    match.control.moveTime > 0 ? 0 : game.lowestClock(),
                    error.empty() ? "" : ": FAILED: ", error.c_str());
        // A failure does not stop the run; the remaining matches are still played and the exit
        // status reports it at the end.
        if (!error.empty()) {
            failures++;
            std::printf("White's dialogue:\n%s\nBlack's dialogue:\n%s\n",
                        game.transcript(WHITE).c_str(), game.transcript(BLACK).c_str());
        }
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
