#include "client/App.h"

#include <GLES3/gl3.h>
#include <pthread.h>
#include <signal.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

#include "client/InputRouter.h"
#include "client/Programs.h"
#include "client/Renderer.h"
#include "client/ScreenState.h"
#include "client/Sound.h"
#include "client/Tilt.h"
#include "client/UiRenderer.h"

namespace client {

namespace {

/// The frame as a binary PPM, rows top first, written in one go.
bool writePpm(const std::string& path, int w, int h) {
    std::vector<unsigned char> px(size_t(w) * size_t(h) * 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    std::string header = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    std::vector<char> file(header.begin(), header.end());
    file.reserve(header.size() + size_t(w) * size_t(h) * 3);
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            file.insert(file.end(), p, p + 3);
        }
    std::ofstream out(path, std::ios::binary);
    out.write(file.data(), std::streamsize(file.size()));
    out.close();
    return bool(out);
}

/// CPU seconds the whole process has used, all its threads (the driver's raster threads too):
/// what a frame costs, whatever else the machine runs.
double processCpu() {
    timespec t{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return 0;
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

/// The time to the first frame on screen, and where it went, and the drawing rate after a
/// warm-up.
class FrameTiming {
public:
    using Clock = std::chrono::steady_clock;
    enum Mark { Window, Context, Ready, kMarks };
    void start() { start_ = Clock::now(); }
    void mark(Mark m) { marks_[m] = Clock::now(); }
    int draws() const { return draws_; }
    void drawn() {
        Clock::time_point now = Clock::now();
        ++draws_;
        if (draws_ == 1) first_ = now;
        if (draws_ == kWarmUp) {
            warm_ = now;
            warmCpu_ = processCpu();
        }
        if (draws_ > kWarmUp) worst_ = std::max(worst_, now - last_);
        last_ = now;
        lastCpu_ = processCpu();
    }
    void report(std::ostream& out) const {
        using Ms = std::chrono::duration<double, std::milli>;
        out << "first frame " << Ms(first_ - start_).count() << " ms: window "
            << Ms(marks_[Window] - start_).count() << ", GL context "
            << Ms(marks_[Context] - marks_[Window]).count() << ", set-up "
            << Ms(marks_[Ready] - marks_[Context]).count() << ", first draw "
            << Ms(first_ - marks_[Ready]).count() << "\n";
        if (draws_ > kWarmUp) {
            double seconds = std::chrono::duration<double>(last_ - warm_).count();
            out << "fps " << double(draws_ - kWarmUp) / seconds << " over " << draws_ - kWarmUp
                << " frames, worst frame " << Ms(worst_).count() << " ms, cpu "
                << (lastCpu_ - warmCpu_) * 1000 / double(draws_ - kWarmUp) << " ms a frame\n";
        }
    }

private:
    static constexpr int kWarmUp = 30;
    Clock::time_point start_, first_, warm_, last_;
    std::array<Clock::time_point, kMarks> marks_{};
    Clock::duration worst_{};
    double warmCpu_ = 0, lastCpu_ = 0;
    int draws_ = 0;
};

#ifndef __EMSCRIPTEN__
/// Where the frame loop stands for SIGTERM and SIGINT: a signal goes to the whole process,
/// so this is the process's too.
enum LoopState : int { kNotLooping, kLooping, kEndAsked };
std::atomic<int> loopState{kNotLooping};
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

/// While frames run, the loop ends after the frame under way (a recording is still
/// written); anywhere else (the window opening, the driver busy) or asked a second time,
/// the process ends at once, as the signal's default would. The store loses nothing
/// either way: every operation is on disk before the next begins.
void onEndSignal(int signal) {
    int looping = kLooping;
    if (loopState.compare_exchange_strong(looping, kEndAsked)) return;
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void takeEndSignals() {
    // SDL's own handlers would only queue a quit event, which nothing reads until the
    // frame loop runs.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT}) sigaction(signal, &action, nullptr);
}

/// Whether the disk under the graphics driver's shader cache has room for it. Mesa writes
/// its cache through a mapped file, and on a full disk dies of SIGBUS inside the shader
/// compiler. Off, though, it hands out no program binaries either (ProgramStore keeps none),
/// so it is turned off only when that disk is full or nearly so.
bool driverCacheHasRoom() {
    constexpr unsigned long long kRoom = 32ull << 20;
    namespace fs = std::filesystem;
    const auto variable = [](const char* name) -> fs::path {
        const char* value = std::getenv(name);
        return value && *value ? fs::path(value) : fs::path();
    };
    // Where Mesa keeps it.
    fs::path folder = variable("MESA_SHADER_CACHE_DIR");
    if (folder.empty() && variable("XDG_CACHE_HOME").is_absolute())
        folder = variable("XDG_CACHE_HOME");
    if (folder.empty() && !variable("HOME").empty()) folder = variable("HOME") / ".cache";
    // The nearest folder there is: the cache may not be made yet.
    std::error_code error;
    while (!folder.empty() && !fs::is_directory(folder, error) && folder.has_relative_path())
        folder = folder.parent_path();
    struct statvfs disk {};
    if (folder.empty() || ::statvfs(folder.c_str(), &disk) != 0) return true;
    return static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize >= kRoom;
}
#endif

/// The window and its GL context; declared first in the client so they go last, after
/// everything that draws or sounds through them.
struct WindowHolder {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    WindowHolder() = default;
    WindowHolder(const WindowHolder&) = delete;
    WindowHolder& operator=(const WindowHolder&) = delete;
    ~WindowHolder() {
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

}  // namespace

struct App::Impl {
    WindowHolder holder;
    SDL_Window*& window = holder.window;
    SDL_GLContext& gl = holder.gl;
    Renderer renderer;
    UiRenderer ui;
    Sound sound;
    std::unique_ptr<InputRouter> input;
    bool running = true;
    // Real-time pacing: real seconds not yet turned into world frames.
    Uint64 lastCounter = 0;
    double accrued = 0;
    // With the clock held, the frames still to run, counted rather than timed.
    bool clockHeld = false;
    int steps = 0;
    // Whether swapping waits for the display (measured, as some drivers accept the swap
    // interval and never wait); without it the loop sleeps until the next frame is due.
    bool swapInterval = false;
    int swapsTimed = 0;
    double swapSeconds = 0;

    // The offscreen driver never waits for a frame to be shown: unfinished frames would pile
    // up in the driver (its memory growing by the frame). One frame is let run: it is
    // rasterised while the next one is prepared, and waited for once that one is handed over.
    bool offscreen = false;
    GLsync inFlight = nullptr;
    /// After a swap under the offscreen driver: waits for the frame before, or for this one
    /// (the first frame, the last).
    void throttle(bool wholly) {
        GLsync before = inFlight;
        inFlight = nullptr;
        if (wholly) {
            glFinish();
        } else {
            inFlight = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            if (before) glClientWaitSync(before, GL_SYNC_FLUSH_COMMANDS_BIT, kWaitNs);
        }
        if (before) glDeleteSync(before);
    }
    static constexpr GLuint64 kWaitNs = 2'000'000'000;
    FrameTiming timing;
    std::vector<Uint8> rideKeys;
    // The last drawn frame's drawing-buffer size, and the real seconds since it was drawn.
    int drawnWidth = 0, drawnHeight = 0;
    double undrawn = 0;
    bool vsync() const { return swapInterval && swapsTimed >= 30 && swapSeconds / 30 > 0.004; }
};

/// The keyboard as a benchmark ride holds it: the throttle all the way, a touch of steering
/// one way and then the other, through the same keys a player presses.
const Uint8* App::rideKeys(Impl& a) const {
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    a.rideKeys.assign(keys, keys + count);
    a.rideKeys[SDL_SCANCODE_UP] = 1;
    int phase = frames_ % 300;
    if (phase < 12) a.rideKeys[SDL_SCANCODE_RIGHT] = 1;
    if (phase >= 150 && phase < 162) a.rideKeys[SDL_SCANCODE_LEFT] = 1;
    return a.rideKeys.data();
}

App::App(engine::World& world, const ClientOptions& options, const AdOverlay& ads)
    : world_(world), options_(options), ads_(ads) {}

App::~App() {
#ifndef __EMSCRIPTEN__
    loopState = kNotLooping;
#endif
}

bool App::open(const std::function<void()>& launch, std::ostream& err) {
    FrameTiming timing;
    timing.start();
#ifndef __EMSCRIPTEN__
    takeEndSignals();
    // Set before SDL loads the GL library.
    if (!driverCacheHasRoom()) {
        ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        err << "pillion: the disk of the graphics driver's shader cache is full: the cache is "
               "off for this run, and the programs are compiled afresh\n";
    }
#endif
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        err << "pillion: no window: " << SDL_GetError() << "\n";
        return false;
    }
    impl_ = std::make_unique<Impl>();
    Impl& a = *impl_;
    a.timing = timing;
    const char* driver = SDL_GetCurrentVideoDriver();
    a.offscreen = driver && std::string(driver) == "offscreen";

    // The game starts; its scene's models are built and the font baked on a second thread
    // while the driver opens the window and its GL context, which is most of the time to the
    // first frame on a software renderer. (The page has no threads: one after the other.)
    launch();
    std::string bakeError;
    bool baked = false;
    auto prepare = [&a, &baked, &bakeError, this] {
#ifndef __EMSCRIPTEN__
        pthread_setname_np(pthread_self(), "pillion-prepare");
#endif
        baked = a.ui.bake(options_.fontPath, &bakeError);
        a.renderer.prepare(world_);
    };
#ifdef __EMSCRIPTEN__
    prepare();
#else
    std::jthread preparing(prepare);  // joined before anything returns
#endif
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // A size asked for is kept exactly; otherwise the window fits inside the display's usable
    // area (the offscreen driver's display is no screen anyone sees).
    int width = options_.width, height = options_.height;
    const bool fitted = width <= 0 || height <= 0;
    SDL_Rect usable{0, 0, 1280, 720};
    if (fitted) {
        if (!a.offscreen) SDL_GetDisplayUsableBounds(0, &usable);
        const ui::Screen::Size fit = ui::Screen::windowFor(usable.w, usable.h);
        width = fit.width;
        height = fit.height;
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    a.window = SDL_CreateWindow("Pillion", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                height, flags);
    if (!a.window) {
        err << "pillion: no window: " << SDL_GetError() << "\n";
        return false;
    }
    // Where the window manager frames it, the frame too stays inside the usable area.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (fitted && !options_.fullscreen &&
        SDL_GetWindowBordersSize(a.window, &top, &left, &bottom, &right) == 0) {
        const ui::Screen::Size inner =
            ui::Screen::windowFor(usable.w - left - right, usable.h - top - bottom);
        if (inner.width < width || inner.height < height) {
            SDL_SetWindowSize(a.window, inner.width, inner.height);
            SDL_SetWindowPosition(a.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
    }
    a.timing.mark(FrameTiming::Window);
    a.gl = SDL_GL_CreateContext(a.window);
    if (!a.gl) {
        err << "pillion: no OpenGL ES 3 context: " << SDL_GetError() << "\n";
        return false;
    }
    a.timing.mark(FrameTiming::Context);
    // Measuring the frame rate draws as fast as it can.
    a.swapInterval = SDL_GL_SetSwapInterval(options_.reportFps ? 0 : 1) == 0 && !options_.reportFps;
    std::string error;
    Programs programs{ProgramStore(ProgramStore::defaultFolder()),
                      [&err](std::string_view line) { err << "pillion: " << line << "\n"; }};
    bool made = a.renderer.init(programs, &error);
#ifndef __EMSCRIPTEN__
    preparing.join();
#endif
    if (made && !baked) {
        made = false;
        error = bakeError;
    }
    made = made && a.ui.init(programs, &error);
    if (!made) {
        err << "pillion: " << error << "\n";
        return false;
    }
    world_.setFps(1 / kFrameSeconds);
    a.input = std::make_unique<InputRouter>(world_, ads_);
    // Touches arrive as fingers of their own; the mouse copies would double them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    a.timing.mark(FrameTiming::Ready);
    a.lastCounter = SDL_GetPerformanceCounter();
#ifndef __EMSCRIPTEN__
    loopState = kLooping;
#endif
    return true;
}

bool App::iterate() {
    Impl& a = *impl_;
#ifndef __EMSCRIPTEN__
    if (loopState == kEndAsked) a.running = false;
#endif
    if (!a.running) return false;
    int w, h;
    SDL_GL_GetDrawableSize(a.window, &w, &h);
    // A playback in place of the game, while there is one.
    engine::World* shown = options_.playback ? options_.playback() : nullptr;
    SDL_Event e;
    bool events = false;
    while (SDL_PollEvent(&e)) {
        events = true;
        if (e.type == SDL_QUIT) a.running = false;
#ifndef __EMSCRIPTEN__  // a page goes to the background when it is hidden (client/web)
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            background(true);
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            background(false);
#endif
        // Under the cover of a screen too small, a new press reaches nothing (not even an ad's
        // close); what was held before still lets go.
        const bool press = e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN;
        if (shown) {
            // A playback takes no input of the player's: a tap or a key skips it.
            const bool key = e.type == SDL_KEYDOWN && e.key.keysym.sym != SDLK_ESCAPE;
            if ((press || key) && options_.skipPlayback) options_.skipPlayback();
        } else if (!(press && a.ui.layout().covered())) {
            int ww, wh;
            SDL_GetWindowSize(a.window, &ww, &wh);
            // The UI's click follows from what the press took: a button, and nothing else.
            if (a.input->handle(e, {w, h, ww, wh}, a.ui.hits()) == InputRouter::Took::Button)
                a.sound.click();
        }
#ifndef __EMSCRIPTEN__  // a page's Escape leaves full screen, not the game
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) a.running = false;
#endif
        if (e.type == SDL_KEYDOWN && !e.key.repeat &&
            (e.key.keysym.sym == SDLK_F11 ||
             (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))))
            toggleFullscreen();
    }

    // Game time follows the real clock in whole frames; a stall longer than the catch-up
    // allowance is dropped.
    Uint64 now = SDL_GetPerformanceCounter();
    double elapsed = double(now - a.lastCounter) / double(SDL_GetPerformanceFrequency());
    a.lastCounter = now;
    int due = 0;  // with the clock held: the frames stepped
    if (options_.frameByFrame) {
        due = 1;
        elapsed = kFrameSeconds;
    } else if (a.clockHeld) {
        due = std::exchange(a.steps, 0);
        elapsed = due * kFrameSeconds;
    } else {
        a.accrued = std::min(a.accrued + elapsed, kMaxCatchUp * kFrameSeconds);
    }
    bool last = false;
    int ran = 0;
    const bool counted = a.clockHeld || options_.frameByFrame;
    while ((counted ? ran < due : a.accrued >= kFrameSeconds) && !last) {
        if (!counted) a.accrued -= kFrameSeconds;
        ++ran;
        if (shown) {
            if (!options_.playbackFrame || !options_.playbackFrame()) shown = nullptr;
        } else {
            a.input->beforeFrame(options_.ride ? rideKeys(a) : SDL_GetKeyboardState(nullptr),
                                 a.ui.hits());
            world_.runFrame();
        }
        ++frames_;
        if (options_.quitRequested && options_.quitRequested()) a.running = false;
        last = !a.running || (options_.maxFrames > 0 && frames_ >= options_.maxFrames);
    }
    if (shown && options_.playback) shown = options_.playback();  // over with its last frame?
    engine::World& seen = shown ? *shown : world_;
    a.sound.update(seen);

    // Real seconds the picture on screen has been up.
    a.undrawn += elapsed;
#ifdef __EMSCRIPTEN__
    // The page's animation frames come at the display's rate (60 Hz, 120 on some phones), the
    // world's at 50: when the world did not move, nothing was touched and the canvas kept its
    // size, the picture would be the same again, and a canvas nothing is drawn to keeps its
    // last one on screen. Fades and ad countdowns catch up on the next drawn frame.
    if (ran == 0 && !events && a.running && w == a.drawnWidth && h == a.drawnHeight) return true;
#else
    (void)ran;
    (void)events;
#endif
    const float seconds = float(a.undrawn);
    a.undrawn = 0;
    a.drawnWidth = w;
    a.drawnHeight = h;
    ++draws_;

    a.renderer.draw(seen, w, h);
    int ww, wh;
    SDL_GetWindowSize(a.window, &ww, &wh);
    const ui::Screen screen =
        ui::Screen::ofWindow(w, h, ww > 0 ? std::max(1.0f, float(w) / float(ww)) : 1.0f);
    a.ui.draw(seen, screen, seconds);
    if (shown && !options_.playbackCaption.empty())
        a.ui.drawCaption(screen, options_.playbackCaption);
    a.ui.drawAds(screen, ui::adPlacements(screen, ads_.viewVisible), ads_.showing());
    if (options_.maxFrames > 0 && frames_ >= options_.maxFrames) {
        if (!options_.screenshot.empty() && !writePpm(options_.screenshot, w, h))
            failure_ = "cannot write the screenshot " + options_.screenshot;
        a.running = false;
    }
    Uint64 beforeSwap = SDL_GetPerformanceCounter();
    SDL_GL_SwapWindow(a.window);
    if (a.swapsTimed < 30) {
        a.swapSeconds += double(SDL_GetPerformanceCounter() - beforeSwap) /
                         double(SDL_GetPerformanceFrequency());
        ++a.swapsTimed;
    }
    if (a.offscreen) a.throttle(a.timing.draws() == 0 || !a.running);
    a.timing.drawn();
    if (a.timing.draws() == 1) {
        // Sound starts with the second frame, a fiftieth of a second on: the first need not
        // wait for the audio device, and the soundtrack renders once it is up.
        a.sound.open();  // a machine without sound plays silently
        a.sound.startMusic();
    }
    if (!a.running && options_.reportFps) a.timing.report(std::cout);
#ifndef __EMSCRIPTEN__  // a page's animation frames pace its loop; a sleep would only spin
    if (!a.vsync() && !options_.reportFps) {
        // Nothing paces the loop: sleep until the next frame is due.
        double due = kFrameSeconds - a.accrued -
                     double(SDL_GetPerformanceCounter() - a.lastCounter) /
                         double(SDL_GetPerformanceFrequency());
        if (due > 0.001) SDL_Delay(Uint32(due * 1000));
    }
#endif
    return a.running;
}

void App::toggleFullscreen() {
    Impl& a = *impl_;
    const bool full = (SDL_GetWindowFlags(a.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(a.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void App::background(bool hidden) {
    world_.applicationPause(hidden);
    if (impl_) impl_->sound.suspend(hidden);
}

void App::tilt(float beta, float gamma, int screenAngle) {
    if (impl_ && impl_->input) impl_->input->tilt(steeringTilt(beta, gamma, screenAngle));
}

void App::holdClock() {
    if (impl_) impl_->clockHeld = true;
}

void App::step(int frames) {
    if (impl_) impl_->steps += std::max(0, frames);
}

std::string App::screenState() const {
    if (!impl_) return "{}";
    int w, h;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    // A playback on screen is what the screen shows.
    engine::World* shown = options_.playback ? options_.playback() : nullptr;
    std::string state = describeScreen(shown ? *shown : world_, impl_->ui.hits(),
                                       impl_->ui.layout(), ads_, w, h, draws_);
    if (!state.empty() && state.back() == '}')
        state.insert(state.size() - 1, shown ? ",\"playback\":true" : ",\"playback\":false");
    return state;
}

}  // namespace client
