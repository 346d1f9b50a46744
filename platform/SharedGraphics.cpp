#include "platform/SharedGraphics.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

// Qt's own setter for the context QOpenGLContext::globalShareContext() returns; exported by
// Qt GUI for the modules that make that context after the application object, as this one does.
void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace platform {

void prepareSharedGraphics() {
    static bool done = false;
    if (done || QOpenGLContext::globalShareContext()) return;
    done = true;
    // As the application makes it when asked before it starts: kept even when it cannot be
    // created (offscreen), since the engine expects one and draws without OpenGL then.
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace platform
