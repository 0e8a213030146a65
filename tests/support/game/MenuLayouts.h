#pragma once
// Small layouts of the main menu's screens and dialogs for the menus' tests,
// over one bitmap font of their own, and the files a menu test's data root
// holds. Buttons are 100 x 40 points; positions are given per layout below.

#include <string>
#include <vector>

#include "engine/ui/ButtonPrototype.h"
#include "support/FakeFrameSource.h"
#include "support/game/DialogRig.h"

namespace test {

// "fonts/menu.fnt" over the 256 x 128 texture "fonts/menu.png": 8 x 32 point
// glyphs for U+0001..U+007E but 'q', and for the characters names never hold
// (U+0084, U+0093..U+0096, U+00A0..U+00BF, U+2116). Nothing else has one.
extern const char* const kMenuFont;
extern const char* const kMenuFontTexture;
// The font file's bytes.
std::string menuFontFile();
// Font and Texture attributes for a text of that font.
std::string menuFontAttributes();
// Gives the font's texture a frame in frames.
void addMenuFontFrame(FakeFrameSource& frames);

// Every layout the main menu reads (MainMenu/Back.xml, MainScreen.xml,
// FirstUser.xml, Credits.xml, Options.xml, YesNoExit.xml, UI/SelectUser.xml,
// UI/YesNo.xml), the font and GameSounds.xml with "main_menu_music".
// skipMainScreen names MainScreen.xml elements to leave out.
DialogRig::Files menuFiles(const std::vector<std::string>& skipMainScreen = {});

// Fires the button's click signal, as a click on it would (wherever the pointer is).
inline void fireClick(Engine::cButtonPrototype& button) { button.clickSignal(&button); }

// Main screen buttons at y 600: Play x 112, Exit 912, ChangeUser 312,
// Options 512, Credits 712; the name text at (512, 100).
std::string mainScreenLayout(const std::vector<std::string>& skip = {});
// Name box at (512, 300) (MaxLength 1000), OK at (512, 400).
std::string firstUserLayout();
// Return at (512, 700); fades at 2 alpha per second.
std::string creditsLayout();
// The profile panel: name box (512, 120), OK x 100, Exit 300, Delete 500,
// Cancel 700 (y 550), list rows of 50 points from y 225 (x 400).
std::string selectUserLayout();

} // namespace test
