// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/prepare.h"

#include "glyphs/inputbox.h"
#include "glyphs/listcanvas.h"
#include "screens/Unit3.h"
#include "screens/Unit4.h"
#include "screens/Unit5.h"
#include "screens/main.h"
#include "screens/screens.h"
#include "screens/tjecko.h"
#include "store/listops.h"
#include "store/storeerror.h"

#include <QBackingStore>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmapCache>
#include <QTimer>

#include <exception>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace veldim {
namespace {

// The native texts of the list the main menu has selected, laid out once before a list
// screen first draws them. Read only and silent: what cannot be read is left for the
// screens to find and report.
void PrepareSelectedListTexts(Screens& s) {
    if (store::damage::latched() || !s.form2->isVisible()) return;
    const int slot = s.form2->lblLISTNR->text().toInt();
    if (slot < 1 || slot > store::IndexBlocks) return;
    try {
        store::damage::InspectionScope quiet;
        QStringList texts;
        for (const store::WordPairRecord& pair : store::listops::ReadListPairs(slot))
            texts << pair.nativeText;
        glyphs::ListCanvas::PrepareTexts(texts);
    } catch (const std::exception&) {
    }
}

// Paints a hidden screen into a picture nobody sees.
void RenderHidden(Form* f) {
    if (f->isVisible()) return;
    QImage scratch(f->size(), QImage::Format_RGB32);
    f->render(&scratch);
}

// The list editor's window picture (its backing store) made and touched while the menu is
// on show, so that its opening, the one most often timed by the user's eye, costs no more
// than a later one.
void PrepareEditorWindowPicture(Screens& s) {
    QBackingStore* store = s.form1->backingStore();
    if (!store || s.form1->isVisible() || store->size() == s.form1->size()) return;
    const QRegion all(s.form1->rect());
    store->resize(s.form1->size());
    store->beginPaint(all);
    QPainter(store->paintDevice()).fillRect(s.form1->rect(), s.form1->palette().window());
    store->endPaint();
}

// The window pictures of the list screens (1.8 MB each at 100 %, four times that at 200 %)
// go back to the system while the information screen is on show: only the menu can come
// next. A window whose picture is not of its size is painted whole when it is shown.
void GiveBackListWindowPictures(Screens& s) {
    for (Form* f :
         {static_cast<Form*>(s.form1), static_cast<Form*>(s.form3), static_cast<Form*>(s.form4)}) {
        QBackingStore* store = f->backingStore();
        if (store && !f->isVisible() && store->size() != QSize(1, 1)) store->resize(QSize(1, 1));
    }
}

// Paints every screen that has not been shown yet once into a picture nobody sees: its
// controls are polished, its pictures decoded and its fonts loaded now rather than when
// the user opens it. Then writes every printable letter once as the list canvases write
// their texts, so that the first list drawn finds its letters rendered.
void WarmUpScreens(Screens& s) {
    s.form1->atlas();
    for (Form* f : {static_cast<Form*>(s.form2), static_cast<Form*>(s.form1),
                    static_cast<Form*>(s.form3), static_cast<Form*>(s.form4)}) {
        if (f->isVisible()) continue;
        RenderHidden(f);
        f->winId();  // its window made now; mapped when it is shown
    }
    // A list chosen in the menu gets its texts prepared shortly after, once the choosing
    // has come to rest.
    auto* afterSelection = new QTimer(s.form2);
    afterSelection->setSingleShot(true);
    afterSelection->setInterval(PrepareDelayMs);
    QObject::connect(afterSelection, &QTimer::timeout, s.form2,
                     [&s] { PrepareSelectedListTexts(s); });
    QObject::connect(s.form2->lboxLISTOR, &QListWidget::itemSelectionChanged, afterSelection,
                     qOverload<>(&QTimer::start));
    QString letters;
    for (int c = 0x20; c < 0x7F; ++c) letters += QChar(c);
    QImage scratch(letters.size() * 16 + 16, 40, QImage::Format_RGB32);
    glyphs::PictureText().write(scratch, 0, 0, letters);
}

// What the heap holds free at its top and in whole free pages goes back to the system
// (about 1.5 MB after the warm-up).
void GiveBackFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}  // namespace

void PrepareAfterPaint(Form* shown) {
    Screens& s = shown->screens();
    if (shown == s.form5) {
        // From here only the main menu can come next, which draws no list.
        glyphs::ListCanvas::DropSparePicture();
        GiveBackListWindowPictures(s);
        static bool warmedUp = false;
        if (!warmedUp) {
            warmedUp = true;
            WarmUpScreens(s);
        }
        // The style's pictures of every button in every state it was seen in (3 MB after
        // a walk through the screens) go too; the menu's are made again at once.
        QPixmapCache::clear();
        RenderHidden(s.form2);
        GiveBackFreedMemory();
    } else if (shown == s.form2) {
        // The list editor, show or test screen may come next: each needs a white canvas.
        glyphs::ListCanvas::PrepareSparePicture();
        PrepareEditorWindowPicture(s);
        PrepareSelectedListTexts(s);
    }
}

}  // namespace veldim
