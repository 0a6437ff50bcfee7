#include "client/Client.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <vector>

#include "client/Renderer.h"
#include "client/Sound.h"
#include "platform/Riding.h"

namespace client {

using engine::GameObject;

namespace {

/// What the pointer is holding down.
struct Press {
    bool down = false;
    GameObject object;  // the UI object it went down on
    engine::Slider* slider = nullptr;
};

const UiHit* topmostAt(const std::vector<UiHit>& hits, float x, float y) {
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
        if (!it->object.exists() || !it->object.activeInHierarchy()) continue;
        if (x >= it->x && x <= it->x + it->w && y >= it->y && y <= it->y + it->h) {
            // Labels over a button belong to the button: prefer something that reacts.
            GameObject o = it->object;
            for (GameObject at = o; at.exists(); at = at.parent()) {
                if (at.get<engine::Button>().get() || at.get<engine::Slider>().get()) {
                    static UiHit found;
                    found = *it;
                    found.object = at;
                    return &found;
                }
            }
            if (o.get<engine::Visual>()->color[3] > 0.05f) return &*it;
        }
    }
    return nullptr;
}

void pointer(engine::World& world, GameObject o, bool down) {
    if (!o.exists() || !o.activeInHierarchy()) return;
    for (auto& c : world.object(o.serial())->components) {
        auto* b = dynamic_cast<engine::Behaviour*>(c.get());
        if (!b || !b->enabled) continue;
        if (down)
            b->onPointerDown();
        else
            b->onPointerUp();
    }
}

void slideTo(engine::Slider* s, const UiHit& hit, float x) {
    float f = std::clamp((x - hit.x) / std::max(hit.w, 1.0f), 0.0f, 1.0f);
    s->setValue(s->minValue() + f * (s->maxValue() - s->minValue()));
}

/// The riding controls are touch areas named after what they do.
float heldControl(const std::vector<UiHit>& hits, const Press& press, float x, float y,
                  const char* name) {
    if (!press.down) return 0;
    for (const UiHit& h : hits)
        if (h.object.exists() && h.object.name() == name && h.object.activeInHierarchy() &&
            x >= h.x && x <= h.x + h.w && y >= h.y && y <= h.y + h.h)
            return 1;
    return 0;
}

void writePpm(const std::string& path, int w, int h) {
    std::vector<unsigned char> px(size_t(w) * size_t(h) * 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << w << " " << h << "\n255\n";
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x)
            out.write(reinterpret_cast<const char*>(&px[(size_t(y) * size_t(w) + size_t(x)) * 4]),
                      3);
}

}  // namespace

bool windowAvailable() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && std::string(driver) == "offscreen") return true;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

int runWindow(engine::World& world, const ClientOptions& options, const AdOverlay& ads,
              const std::function<void()>& launch, std::ostream& err) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        err << "pillion: no window: " << SDL_GetError() << "\n";
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window =
        SDL_CreateWindow("Pillion", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                         options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!window) {
        err << "pillion: no window: " << SDL_GetError() << "\n";
        SDL_Quit();
        return 1;
    }
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    if (!gl) {
        err << "pillion: no OpenGL ES 3 context: " << SDL_GetError() << "\n";
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    SDL_GL_SetSwapInterval(1);
    int status = 0;
    {
        Renderer renderer;
        std::string error;
        if (!renderer.init(options.fontPath, &error)) {
            err << "pillion: " << error << "\n";
            status = 1;
        } else {
            launch();
            world.setFps(60);
            Sound sound;
            sound.open();  // a machine without sound plays silently
            Press press;
            float px = 0, py = 0;
            bool running = true;
            int frames = 0;
            const Uint8* keys = SDL_GetKeyboardState(nullptr);
            while (running) {
                int w, h;
                SDL_GL_GetDrawableSize(window, &w, &h);
                SDL_Event e;
                while (SDL_PollEvent(&e)) {
                    if (e.type == SDL_QUIT) running = false;
                    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                        world.applicationPause(true);
                    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                        world.applicationPause(false);
                    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
                        int ww, wh;
                        SDL_GetWindowSize(window, &ww, &wh);
                        px = float(e.button.x) * float(w) / float(ww);
                        py = float(h) - float(e.button.y) * float(h) / float(wh);
                        press = {};
                        press.down = true;
                        if (!ads.showing().empty()) {
                            ads.close();
                            press.down = false;
                            continue;
                        }
                        world.input().report(0, engine::TouchPhase::Began, {px, py});
                        if (const UiHit* hit = topmostAt(renderer.hits(), px, py)) {
                            press.object = hit->object;
                            pointer(world, hit->object, true);
                            if (auto* b = hit->object.get<engine::Button>().get();
                                b && b->interactable)
                                b->click();
                            if (auto* s = hit->object.get<engine::Slider>().get();
                                s && s->interactable) {
                                press.slider = s;
                                slideTo(s, *hit, px);
                            }
                        }
                    }
                    if (e.type == SDL_MOUSEMOTION && press.down) {
                        int ww, wh;
                        SDL_GetWindowSize(window, &ww, &wh);
                        px = float(e.motion.x) * float(w) / float(ww);
                        py = float(h) - float(e.motion.y) * float(h) / float(wh);
                        if (!world.input().hasReport(0))
                            world.input().report(0, engine::TouchPhase::Moved, {px, py});
                        if (press.slider)
                            for (const UiHit& hit : renderer.hits())
                                if (hit.object == press.object) slideTo(press.slider, hit, px);
                    }
                    if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT &&
                        press.down) {
                        if (!world.input().hasReport(0))
                            world.input().report(0, engine::TouchPhase::Ended, {px, py});
                        pointer(world, press.object, false);
                        press = {};
                    }
                    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) running = false;
                }

                // The rider's inputs: keys, or the on-screen riding controls held down.
                float throttle = float(keys[SDL_SCANCODE_UP] || keys[SDL_SCANCODE_W]) -
                                 float(keys[SDL_SCANCODE_DOWN] || keys[SDL_SCANCODE_S]);
                float steer = float(keys[SDL_SCANCODE_RIGHT] || keys[SDL_SCANCODE_D]) -
                              float(keys[SDL_SCANCODE_LEFT] || keys[SDL_SCANCODE_A]);
                throttle += heldControl(renderer.hits(), press, px, py, "Accelerate") -
                            heldControl(renderer.hits(), press, px, py, "Brake");
                steer += heldControl(renderer.hits(), press, px, py, "Right") -
                         heldControl(renderer.hits(), press, px, py, "Left");
                for (engine::Motorbike* bike : world.componentsOfType<engine::Motorbike>()) {
                    if (!bike->gameObject().activeInHierarchy()) continue;
                    bike->throttle = std::clamp(throttle, -1.0f, 1.0f);
                    bike->steer = std::clamp(steer, -1.0f, 1.0f);
                }

                world.runFrame();
                sound.update(world);
                renderer.draw(world, w, h);
                float H = float(h), W = float(w);
                if (ads.bannerVisible && ads.bannerVisible())
                    renderer.drawAdView(w, h, W - 468 * H / 720, H - 60 * H / 720, 468 * H / 720,
                                        60 * H / 720, "TEST BANNER AD");
                if (ads.mrecVisible && ads.mrecVisible())
                    renderer.drawAdView(w, h, 0, 0, 300 * H / 720, 250 * H / 720, "TEST MREC AD");
                std::string shown = ads.showing();
                if (!shown.empty())
                    renderer.drawCard(w, h, "TEST AD (" + shown + ")",
                                      "Simulated ad network - tap to close");
                SDL_GL_SwapWindow(window);
                ++frames;
                if (options.quitRequested && options.quitRequested()) running = false;
                if (options.maxFrames > 0 && frames >= options.maxFrames) {
                    if (!options.screenshot.empty()) writePpm(options.screenshot, w, h);
                    running = false;
                }
            }
        }
    }
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}

}  // namespace client
