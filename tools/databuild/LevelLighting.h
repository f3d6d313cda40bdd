#pragma once

#include <string>

#include <yaml-cpp/yaml.h>

class Texture2D;

// What the builder adds for lighting: every level file ("level<N>") carries a RenderSettings, a
// LightmapSettings and a HaloManager (the source's entries when it has them, otherwise ones with
// their defaults),
// and the built-in resources hold the default spot cookie "Soft.psd".

// True for "level0", "level12", ...
bool IsLevelOutputName(const std::string& outputName);
// An entry {class: <name>} for each of the three managers the source's objects do not list, in a
// sequence of its own (the entries the builder adds after the source's).
YAML::Node MissingLevelLightingManagers(const YAML::Node& objects);

// The default spot cookie: a 16 × 16 alpha texture, a soft disc falling to 0 at the border.
constexpr int kSoftSpotCookieLocalID = 10001;
constexpr const char* kSoftSpotCookieName = "Soft.psd";
Texture2D* MakeSoftSpotCookie();
