// How play frames look, from the executable's --screenshot as a player would see them: in every
// location by day and by night the road stands apart from the ground beside it, the vehicle
// from the road, and the headlight pool at night has no row stripes. Colour differences are
// CIE76 delta E in Lab; the patches are fractions of the frame where the follow camera puts the
// far ground (top left), the road (right of the middle) and the vehicle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include "TestSupport.h"
#include "app/GameExe.h"
#include "game/terrain/DaySystem.h"

namespace {

struct Box {
  double x0, y0, x1, y1;
};
constexpr Box kGround{0.0, 0.12, 0.05, 0.24};
constexpr Box kRoad{0.66, 0.41, 0.80, 0.47};
constexpr Box kVehicle{0.39, 0.53, 0.57, 0.65};
constexpr Box kPool{0.42, 0.28, 0.58, 0.44};  // ahead of the vehicle, in its headlights at night

struct Rgb {
  double r = 0, g = 0, b = 0;
};

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  Rgb At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
    return {double(rgb[i]), double(rgb[i + 1]), double(rgb[i + 2])};
  }
  Rgb Mean(const Box& b) const {
    Rgb s;
    int n = 0;
    for (int y = int(b.y0 * h); y < int(b.y1 * h); ++y)
      for (int x = int(b.x0 * w); x < int(b.x1 * w); ++x) {
        const Rgb p = At(x, y);
        s.r += p.r, s.g += p.g, s.b += p.b, ++n;
      }
    return {s.r / n, s.g / n, s.b / n};
  }
};

Picture Load(const std::filesystem::path& png) {
  Picture p;
  int channels = 0;
  unsigned char* data = stbi_load(png.string().c_str(), &p.w, &p.h, &channels, 3);
  if (data == nullptr) return p;
  p.rgb.assign(data, data + static_cast<size_t>(p.w) * static_cast<size_t>(p.h) * 3);
  stbi_image_free(data);
  return p;
}

struct Lab {
  double l, a, b;
};

Lab ToLab(const Rgb& c) {
  const auto lin = [](double v) {
    v /= 255;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  const double r = lin(c.r), g = lin(c.g), b = lin(c.b);
  const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047, y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  const auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double DeltaE(const Rgb& p, const Rgb& q) {
  const Lab a = ToLab(p), b = ToLab(q);
  return std::sqrt((a.l - b.l) * (a.l - b.l) + (a.a - b.a) * (a.a - b.a) + (a.b - b.b) * (a.b - b.b));
}

// The share of the vehicle patch's pixels (every second one) at least 20 from the road's mean.
double VehicleShare(const Picture& p, const Rgb& road) {
  int n = 0, out = 0;
  for (int y = int(kVehicle.y0 * p.h); y < int(kVehicle.y1 * p.h); y += 2)
    for (int x = int(kVehicle.x0 * p.w); x < int(kVehicle.x1 * p.w); x += 2) {
      ++n;
      out += DeltaE(p.At(x, y), road) >= 20;
    }
  return double(out) / n;
}

// The mean luma step from one row of the box to the next: stripes make it large.
double RowJitter(const Picture& p, const Box& b) {
  const int x0 = int(b.x0 * (p.w - 1)), x1 = int(b.x1 * (p.w - 1));
  const int y0 = int(b.y0 * (p.h - 1)), y1 = int(b.y1 * (p.h - 1));
  std::vector<double> rows;
  for (int y = y0; y <= y1; ++y) {
    double s = 0;
    for (int x = x0; x <= x1; ++x) {
      const Rgb c = p.At(x, y);
      s += 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    }
    rows.push_back(s / (x1 - x0 + 1));
  }
  double d = 0;
  for (size_t i = 0; i + 1 < rows.size(); ++i) d += std::abs(rows[i] - rows[i + 1]);
  return d / double(rows.size() - 1);
}

using cwtest::ReadJson;

struct Sight {
  std::string name;  // "canyon by night"
  int level;         // the first level of the catalogue played there at that time
  bool day;
};

// One level for each location and time of day, as the level scene's catalogue gives them.
std::vector<Sight> Sights() {
  const std::filesystem::path assets(CW_DEFAULT_ASSETS_DIR);
  const nlohmann::json scene = ReadJson(assets / "scenes/level.json");
  std::vector<std::string> levels;
  for (const auto& o : scene["objects"])
    for (const auto& c : o.value("components", nlohmann::json::array()))
      if (c.value("type", "") == "LevelManager") levels = c["levels"].get<std::vector<std::string>>();
  std::vector<Sight> out;
  std::map<std::string, bool> seen;
  for (size_t i = 0; i < levels.size(); ++i) {
    const std::string location = std::filesystem::path(ReadJson(assets / levels[i]).value("location", "?")).stem();
    const bool day = cw::DaySystem::DecideIsDay(cw::DaySystem::Mode::Auto, static_cast<int>(i));
    const std::string name = location + (day ? " by day" : " by night");
    if (seen.emplace(name, true).second) out.push_back({name, static_cast<int>(i), day});
  }
  return out;
}

TEST(Looks, EveryLocationReadsByDayAndByNight) {
  const std::vector<Sight> sights = Sights();
  ASSERT_EQ(sights.size(), 8u) << "four locations, each by day and by night";
  cwtest::TempDir dir;
  dir.Write("tap.json", R"([{"t":0.3,"press":true},{"t":0.35,"release":true}])");
  const auto png = [&dir](const Sight& s) { return dir.path() / (std::to_string(s.level) + ".png"); };
  // The eight runs at once, each on saves of its own; a tap starts play, frame 150 is kept.
  std::string runs;
  for (const Sight& s : sights) {
    runs += "timeout 600 " + std::string(CW_GAME_EXE) +
            cwtest::Quoted({"--screenshot", png(s).string(), "--input", (dir.path() / "tap.json").string(), "--frames",
                            "150", "--level", std::to_string(s.level), "--seed", "3", "--data-dir",
                            (dir.path() / ("d" + std::to_string(s.level))).string()}) +
            " > " + (dir.path() / (std::to_string(s.level) + ".log")).string() + " 2>&1 &\n";
  }
  ASSERT_EQ(std::system(("(" + runs + "wait)").c_str()), 0);
  for (const Sight& s : sights) {
    SCOPED_TRACE(s.name + " (level index " + std::to_string(s.level) + ")");
    const Picture p = Load(png(s));
    ASSERT_GT(p.w, 0) << "no picture in " << png(s);
    const Rgb road = p.Mean(kRoad);
    EXPECT_GE(DeltaE(road, p.Mean(kGround)), 25.0) << "road against the ground beside it";
    EXPECT_GE(VehicleShare(p, road), 0.75) << "vehicle's pixels apart from the road";
    if (!s.day) {
      EXPECT_LE(RowJitter(p, kPool), 2.0) << "stripes in the headlight pool";
    }
  }
}

}  // namespace
