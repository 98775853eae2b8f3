#include "app/media_loader.h"

#include "app/instance_hand_over.h"
#include "app/media_factories.h"
#include "app/module_path.h"
#include "model/kelv_error.h"

#include <QFile>

#include <dlfcn.h>

MediaLoader::MediaLoader(QString path) : path_(std::move(path)) {}

MediaLoader::~MediaLoader()
{
    if (thread_.joinable())
        thread_.join();
}

QString MediaLoader::defaultPath()
{
    return modulePath(QStringLiteral("kelvoran-media.so"));
}

void MediaLoader::start()
{
    const std::lock_guard lock(mutex_);
    if (state_ != State::idle)
        return;
    state_ = State::loading;
    thread_ = std::thread([this] { load(); });
}

const MediaFactories& MediaLoader::factories()
{
    std::unique_lock lock(mutex_);
    if (state_ == State::idle) {
        state_ = State::loading;
        lock.unlock();
        load();
        lock.lock();
    }
    loaded_.wait(lock, [this] { return state_ == State::done; });
    if (!factories_)
        throw KelvError(error_);
    return *factories_;
}

const MediaFactories* MediaLoader::loaded()
{
    const std::lock_guard lock(mutex_);
    return state_ == State::done ? factories_ : nullptr;
}

void MediaLoader::load()
{
    const auto problem = [this](const QString& reason) {
        return QStringLiteral("Kelvoran could not load its media program file “%1” (%2).").arg(path_, reason);
    };
    const MediaFactories* factories = nullptr;
    QString error;
    // Never closed: what the module made lives in it until the process ends.
    if (void* module = dlopen(QFile::encodeName(path_).constData(), RTLD_NOW | RTLD_LOCAL)) {
        using Entry = const MediaFactories* (*)();
        if (const auto entry = reinterpret_cast<Entry>(dlsym(module, mediaFactoriesSymbol))) {
            factories = entry();
            if (!factories || factories->size != sizeof(MediaFactories)) {
                factories = nullptr;
                error = problem(QStringLiteral("it belongs to another version of Kelvoran"));
            }
        } else {
            error = problem(QString::fromLocal8Bit(dlerror()));
        }
    } else {
        error = problem(QString::fromLocal8Bit(dlerror()));
    }
    if (!error.isEmpty())
        InstanceHandOver::printLine(error);
    const std::lock_guard lock(mutex_);
    factories_ = factories;
    error_ = error;
    state_ = State::done;
    loaded_.notify_all();
}
