// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The five screens of the program, created once at start-up and alive until it ends.
// Where each screen's controls and handlers live: ARCHITECTURE.md at the top of the tree.
#include <memory>

namespace veldim {

class TForm5;  // information screen (Unit5)
class TForm2;  // main menu (main)
class TForm1;  // list editor (tjecko)
class TForm3;  // show screen (Unit3)
class TForm4;  // test screen (Unit4)

struct Screens {
    TForm5* form5 = nullptr;
    TForm2* form2 = nullptr;
    TForm1* form1 = nullptr;
    TForm3* form3 = nullptr;
    TForm4* form4 = nullptr;
    ~Screens();
};

// Creates the five screens in their order (information screen, main menu, list editor,
// show screen, test screen); each creation handler runs as its screen is created. Nothing
// is shown: the caller shows form5, the main window.
std::unique_ptr<Screens> CreateScreens();

}  // namespace veldim
