#include "app/kelvoran_app.h"

int main(int argc, char** argv)
{
    return runKelvoran(argc, argv);
}
