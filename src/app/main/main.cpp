#include "app/App.h"
#include "platform/UserFolders.h"

#include <QDir>

int main(int argc, char **argv)
{
    // The per-user Logs folder exists on every desktop this program was written for.
    QDir().mkpath(UserFolders::logs());
    App app(argc, argv);
    return app.run();
}
