#pragma once
// Key codes as controllers receive them: the virtual-key numbers the windows were designed with.
// The views translate their toolkit's keys into these; nothing else spells a key as a number.
namespace shell::key {

constexpr int kTab = 9;
constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr int kPageUp = 33;
constexpr int kPageDown = 34;
constexpr int kUp = 38;
constexpr int kDown = 40;
constexpr int kF1 = 112;
constexpr int kF2 = 113;
constexpr int kF3 = 114;
constexpr int kF4 = 115;
constexpr int kF11 = 122;
constexpr int kF12 = 123;

} // namespace shell::key
