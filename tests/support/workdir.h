// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a test in a fresh empty working directory, where the program keeps its files. A
// new directory is a new store: damage reported in an earlier one is forgotten.
#include "store/storeerror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class WorkDir {
public:
    WorkDir() : previous_(QDir::currentPath()) {
        QDir::setCurrent(dir_.path());
        store::damage::resetForTests();
    }
    ~WorkDir() { QDir::setCurrent(previous_); }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    QByteArray read(const QString& name) const {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const QString& name, const QByteArray& bytes) const {
        QFile f(file(name));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
    }
    bool exists(const QString& name) const { return QFile::exists(file(name)); }

private:
    QString previous_;
    QTemporaryDir dir_;
};
