#pragma once
// Runs a test in a fresh empty working directory, where the program keeps its files.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class WorkDir {
public:
    WorkDir() : previous_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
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
