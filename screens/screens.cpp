// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/screens.h"

#include "screens/Unit3.h"
#include "screens/Unit4.h"
#include "screens/Unit5.h"
#include "screens/ask.h"
#include "screens/main.h"
#include "screens/tjecko.h"
#include "store/storeerror.h"

namespace veldim {

Screens::~Screens() {
    delete form4;
    delete form3;
    delete form1;
    delete form2;
    delete form5;
}

std::unique_ptr<Screens> CreateScreens() {
    // A screen's store check that finds the store damaged: the error box, then the end.
    store::damage::setHandler([](const QString& message) {
        ask::ShowError(message);
        ask::EndProgram();
    });
    auto s = std::make_unique<Screens>();
    s->form5 = new TForm5(*s);
    s->form2 = new TForm2(*s);
    s->form1 = new TForm1(*s);
    s->form3 = new TForm3(*s);
    s->form4 = new TForm4(*s);
    return s;
}

}  // namespace veldim
