// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pictures drawn at a whole device pixel ratio s, looked at as a user at 100 % would see
// them: each s x s block of device pixels is one layout pixel.
#include <QHash>
#include <QImage>
#include <QRect>

namespace scaled {

// The block of layout pixel (x, y) in device pixels.
inline QRect Block(int x, int y, int s) {
    return QRect(x * s, y * s, s, s);
}

// The picture shrunk by s: each layout pixel takes the colour most of its block has (the
// first one met on a tie). Pictures without antialiasing keep their pure colours.
inline QImage Shrink(const QImage& img, int s) {
    QImage out(img.width() / s, img.height() / s, QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            QHash<QRgb, int> votes;
            QRgb best = img.pixel(x * s, y * s);
            for (int dy = 0; dy < s; ++dy)
                for (int dx = 0; dx < s; ++dx) {
                    const QRgb c = img.pixel(x * s + dx, y * s + dy);
                    if (++votes[c] > votes[best]) best = c;
                }
            out.setPixel(x, y, best);
        }
    return out;
}

// True when every s x s block of `area` (layout pixels) is one colour: the 100 % pixels
// enlarged, nothing drawn at the device's resolution.
inline bool OnlyEnlarged(const QImage& img, const QRect& area, int s) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = img.pixel(x * s, y * s);
            for (int dy = 0; dy < s; ++dy)
                for (int dx = 0; dx < s; ++dx)
                    if (img.pixel(x * s + dx, y * s + dy) != c) return false;
        }
    return true;
}

// Layout pixels of `area` where `a` and `b` (both at 100 %) differ.
inline int Differing(const QImage& a, const QImage& b, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// Ink pixels (not `background`) of `a` inside `area` that have no pixel of their colour in
// `b` within one pixel, and the same the other way round: where two pictures at 100 %
// differ by more than the half-pixel moves of drawing the same shapes at another size.
inline int FarApart(const QImage& a, const QImage& b, const QRect& area, QRgb background) {
    auto near = [&](const QImage& img, int x, int y, QRgb c) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (img.valid(x + dx, y + dy) && img.pixel(x + dx, y + dy) == c) return true;
        return false;
    };
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb ca = a.pixel(x, y), cb = b.pixel(x, y);
            if (ca != background && !near(b, x, y, ca)) ++n;
            if (cb != background && !near(a, x, y, cb)) ++n;
        }
    return n;
}

// Pixels of `area` that are not `background`.
inline int Ink(const QImage& img, const QRect& area, QRgb background) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += img.pixel(x, y) != background;
    return n;
}

}  // namespace scaled
