// A host that starts the framework once and ends, as any program embedding it does: asset folder and
// settings folder from its arguments, start-up, one frame, the end. Exit 0 when the start succeeded.
// The start-up display tests run it on a display server of their own.

#include "NEVO/Nevo.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    nevo::SetAssetDirectory(argv[1]);
    nevo::SetIntermediateDirectory(argv[2]);
    const bool started = nevo::Initialize();
    if (started) nevo::Update();
    nevo::Terminate();
    return started ? 0 : 1;
}
