#include "client/Client.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <vector>

#include "client/InputRouter.h"
#include "client/Renderer.h"
#include "client/Sound.h"

namespace client {

using engine::GameObject;

namespace {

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
            InputRouter input(world, ads);
            // Touches arrive as fingers of their own; the mouse copies would double them.
            SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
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
                    input.handle(e, window, renderer.hits(), w, h);
                    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) running = false;
                }

                input.beforeFrame(keys);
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
