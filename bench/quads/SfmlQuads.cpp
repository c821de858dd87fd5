// The quads scene on SFML 2.5: N textured quads per frame from one VertexArray (its fastest path),
// into a 960x640 window, for F frames; prints frames per second, the CPU time of building the array
// and the peak resident size.
#include <SFML/Graphics.hpp>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
int main(int argc, char** argv) {
  int n = argc > 1 ? atoi(argv[1]) : 10000, frames = argc > 2 ? atoi(argv[2]) : 300;
  sf::RenderWindow win(sf::VideoMode(960, 640), "peer", sf::Style::Default);
  win.setVerticalSyncEnabled(false);
  sf::Image img; img.create(16, 16, sf::Color::White); sf::Texture tex; tex.loadFromImage(img);
  sf::VertexArray va(sf::Triangles, n * 6);
  double build = 0; auto t0 = std::chrono::steady_clock::now();
  for (int f = 0; f < frames; f++) {
    sf::Event e; while (win.pollEvent(e)) {}
    auto b0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; i++) {
      float x = (i * 37 + f) % 944, y = (i * 53) % 624;
      sf::Vertex* v = &va[i * 6];
      v[0] = sf::Vertex({x, y}, {0, 0}); v[1] = sf::Vertex({x + 16, y}, {16, 0}); v[2] = sf::Vertex({x + 16, y + 16}, {16, 16});
      v[3] = sf::Vertex({x, y}, {0, 0}); v[4] = sf::Vertex({x + 16, y + 16}, {16, 16}); v[5] = sf::Vertex({x, y + 16}, {0, 16});
    }
    build += std::chrono::duration<double>(std::chrono::steady_clock::now() - b0).count();
    win.clear(); win.draw(va, &tex); win.display();
  }
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  rusage usage{}; getrusage(RUSAGE_SELF, &usage);
  printf("sfml %d quads: %.1f fps, build %.1f ns/vertex, peak %ld KB\n", n, frames / s, build / frames / (n * 6) * 1e9,
         usage.ru_maxrss);
}
