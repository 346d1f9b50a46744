#include "platform/Environment.h"

#include <QApplication>

int main(int argc, char** argv) {
    platform::prepareProcessEnvironment();
    QApplication app(argc, argv);
    return 0;
}
