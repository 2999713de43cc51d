// The Photos app ("/Applications/MobileSlideshow.app/MobileSlideshow").
#include "PhotosApp.h"

int main(int argc, char** argv)
{
    PhotosApp app;
    return runHostApp(app, argc, argv);
}
