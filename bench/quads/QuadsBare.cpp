// The bare limit of the quads scene: SDL2 and GL with no engine between. N textured 16x16 quads per
// frame at the scene's positions, 16x16 white texture sampled nearest, alpha blending on, 960x640
// window, vsync off, F frames, fps = frames / wall time of the frame loop. Each frame writes the 6N
// vertices (x, y, u, v floats, interleaved) into one preallocated array ("build"), streams them with
// one glBufferData and draws them with one glDrawArrays.
// --wide streams three separate arrays of four floats per vertex instead (position, texture
// coordinate, colour; 48 bytes a vertex), still one draw call: what that layout costs at the limit.
// Usage: quads_bare [N=10000] [F=300] [--check] [--wide]   (--check: one extra untimed frame, read back)
#include <GL/glew.h>
#include <SDL.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

static GLuint compile(GLenum t, const char* s) {
  GLuint h = glCreateShader(t); glShaderSource(h, 1, &s, nullptr); glCompileShader(h);
  GLint ok; glGetShaderiv(h, GL_COMPILE_STATUS, &ok);
  if (!ok) { char log[2048]; glGetShaderInfoLog(h, 2048, nullptr, log); fprintf(stderr, "%s\n", log); exit(1); }
  return h;
}
// Pixels from the top-left to clip space, as the engines' 2D cameras do.
static const char* vs =
    "attribute vec2 p; attribute vec2 t; varying vec2 uv;\n"
    "void main(){ uv = t; gl_Position = vec4(p.x / 480.0 - 1.0, 1.0 - p.y / 320.0, 0.0, 1.0); }\n";
static const char* fs = "uniform sampler2D tex; varying vec2 uv; void main(){ gl_FragColor = texture2D(tex, uv); }\n";
static const char* vs_wide =
    "attribute vec4 p; attribute vec4 t; attribute vec4 c; varying vec2 uv; varying vec4 col;\n"
    "void main(){ uv = t.xy; col = c; gl_Position = vec4(p.x / 480.0 - 1.0, 1.0 - p.y / 320.0, 0.0, 1.0); }\n";
static const char* fs_wide =
    "uniform sampler2D tex; varying vec2 uv; varying vec4 col; void main(){ gl_FragColor = col * texture2D(tex, uv); }\n";

int main(int argc, char** argv) {
  int n = argc > 1 ? atoi(argv[1]) : 10000, frames = argc > 2 ? atoi(argv[2]) : 300;
  bool check = false, wide = false;
  for (int a = 3; a < argc; a++) { check |= strcmp(argv[a], "--check") == 0; wide |= strcmp(argv[a], "--wide") == 0; }
  const int W = 960, H = 640;
  SDL_Init(SDL_INIT_VIDEO);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* w = SDL_CreateWindow("limit", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, W, H, SDL_WINDOW_OPENGL);
  SDL_GLContext ctx = SDL_GL_CreateContext(w);
  if (!ctx) { fprintf(stderr, "%s\n", SDL_GetError()); return 1; }
  glewExperimental = GL_TRUE; glewInit(); while (glGetError() != GL_NO_ERROR) {}
  SDL_GL_SetSwapInterval(0);

  GLuint prog = glCreateProgram();
  glAttachShader(prog, compile(GL_VERTEX_SHADER, wide ? vs_wide : vs)); glAttachShader(prog, compile(GL_FRAGMENT_SHADER, wide ? fs_wide : fs));
  glBindAttribLocation(prog, 0, "p"); glBindAttribLocation(prog, 1, "t"); if (wide) glBindAttribLocation(prog, 2, "c");
  glLinkProgram(prog); glUseProgram(prog);
  glUniform1i(glGetUniformLocation(prog, "tex"), 0);

  unsigned char white[16 * 16 * 4]; memset(white, 255, sizeof white);
  GLuint tex; glGenTextures(1, &tex); glBindTexture(GL_TEXTURE_2D, tex);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST); glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE); glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glEnable(GL_BLEND); glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glViewport(0, 0, W, H); glClearColor(0.1f, 0.1f, 0.1f, 1);

  GLuint vb[3]; glGenBuffers(3, vb);
  glEnableVertexAttribArray(0); glEnableVertexAttribArray(1);
  if (wide) {
    glEnableVertexAttribArray(2);
    for (int k = 0; k < 3; k++) { glBindBuffer(GL_ARRAY_BUFFER, vb[k]); glVertexAttribPointer(k, 4, GL_FLOAT, GL_FALSE, 0, nullptr); }
  } else {
    glBindBuffer(GL_ARRAY_BUFFER, vb[0]);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, (void*)0); glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, (void*)8);
  }
  std::vector<float> verts(n * 6 * 4), tcs(wide ? n * 6 * 4 : 0), cols(wide ? n * 6 * 4 : 0);
  const size_t bytes = verts.size() * sizeof(float);

  auto build = [&](int f) {
    if (wide) {
      for (int i = 0; i < n; i++) {
        float x = (i * 37 + f) % 944, y = (i * 53) % 624;
        const float p[24] = {x, y, 0, 0, x + 16, y, 0, 0, x + 16, y + 16, 0, 0,
                             x, y, 0, 0, x + 16, y + 16, 0, 0, x, y + 16, 0, 0};
        const float t[24] = {0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0};
        const float c[24] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
        memcpy(&verts[i * 24], p, sizeof p); memcpy(&tcs[i * 24], t, sizeof t); memcpy(&cols[i * 24], c, sizeof c);
      }
      return;
    }
    for (int i = 0; i < n; i++) {
      float x = (i * 37 + f) % 944, y = (i * 53) % 624;
      float* v = &verts[i * 24];
      const float q[24] = {x, y, 0, 0, x + 16, y, 1, 0, x + 16, y + 16, 1, 1,
                           x, y, 0, 0, x + 16, y + 16, 1, 1, x, y + 16, 0, 1};
      memcpy(v, q, sizeof q);
    }
  };
  auto draw = [&] {
    glClear(GL_COLOR_BUFFER_BIT);
    if (wide) {
      const float* data[3] = {verts.data(), tcs.data(), cols.data()};
      for (int k = 0; k < 3; k++) { glBindBuffer(GL_ARRAY_BUFFER, vb[k]); glBufferData(GL_ARRAY_BUFFER, bytes, data[k], GL_STREAM_DRAW); }
    } else {
      glBufferData(GL_ARRAY_BUFFER, bytes, verts.data(), GL_STREAM_DRAW);
    }
    glDrawArrays(GL_TRIANGLES, 0, n * 6);
  };

  double built = 0; auto t0 = std::chrono::steady_clock::now();
  for (int f = 0; f < frames; f++) {
    SDL_Event e; while (SDL_PollEvent(&e)) {}
    auto b0 = std::chrono::steady_clock::now();
    build(f);
    built += std::chrono::duration<double>(std::chrono::steady_clock::now() - b0).count();
    draw();
    SDL_GL_SwapWindow(w);
  }
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  rusage usage{}; getrusage(RUSAGE_SELF, &usage);
  printf("%s %d quads: %.1f fps, build %.1f ns/vertex, peak %ld KB\n", wide ? "bare-wide" : "bare", n, frames / s,
         built / frames / (n * 6) * 1e9, usage.ru_maxrss);

  if (check) {
    build(frames); draw();
    std::vector<unsigned char> rgba(W * H * 4);
    glReadBuffer(GL_BACK); glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    long covered = 0;
    for (int i = 0; i < W * H; i++) covered += rgba[i * 4] == 255 && rgba[i * 4 + 1] == 255 && rgba[i * 4 + 2] == 255;
    printf("check: %ld white pixels, GL error 0x%x\n", covered, glGetError());
  }
  SDL_GL_DeleteContext(ctx); SDL_DestroyWindow(w); SDL_Quit();
  return 0;
}
