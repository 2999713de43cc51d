/*
 * Sets up the home page and presents the tutorial on request. viewDidLoad() fills one config,
 * hands it to the base class and puts the switch into the toggle container. presentTutorialVC()
 * later reads the tweak's name back from that same config, so the name is written in one place for
 * both.
 */
#include "TVKHomeViewController.h"

#include "TVKToggleView.h"

#include <QuorvaneKit/QVTutorialData.h>
#include <QuorvaneKit/QVTutorialViewController.h>
#include <QuorvaneKit/QVUtilities.h>
#include <QuorvaneKit/QVViewLayout.h>
#include <UIKit/UIImage.h>


void TVKHomeViewController::objcRegisterMethods(Class cls)
{
    // The method is reached by selector, so this string has to stay the same as the one the sender
    // uses; the compiler does not check it.
    objc::addMember<&TVKHomeViewController::presentTutorialVC>(cls, "presentTutorialVC");
}

void TVKHomeViewController::viewDidLoad()
{
    QVPaidPrefsHomeViewController::viewDidLoad();
    m_config = make<QVPrefsConfig>();
    // Both images are read from disk by absolute path; a file that cannot be read gives a null
    // image.
    m_config->setHeroCover(UIImage::imageWithContentsOfFile(heroPath));
    m_config->setHeroIcon(UIImage::imageWithContentsOfFile(iconPath));
    m_config->setTweakName("Tavik");
    m_config->setTweakVersion("v1.2");
    m_config->setIsCategoriesAvailable(false);
    // The options page is given by class name, so renaming that class means changing this string
    // as well.
    m_config->setSinglePrefsClassName("TVKConfigViewController");
    m_config->setIsTutorialVideoAvailable(false);
    // Handed over only once every field is set.
    updateWithPrefsConfig(m_config);

    // The zero frame is only a starting value: the toggle is added to the container first, and
    // fill then sizes it to that superview.
    auto toggle = make<TVKToggleView>(CGRectZero);
    toggleContainerView()->addSubview(toggle);
    QVViewLayout::fill(*toggle);
}

void TVKHomeViewController::presentTutorialVC()
{
    QVUtilities::sharedInstance()->haptic(0);
    // The order here is the reading order. The symbols number the steps after the introduction
    // from 1 to 6, so inserting a step means renumbering those behind it.
    std::vector<Ref<QVTutorialData>> steps {
        make<QVTutorialData>("Please take a few minutes of your time to read through to get started.", "timer"),
        make<QVTutorialData>("Enable the tweak, respring your device then open the Photos app, select the Album tab and you will see the floating camera button.", "1.square.fill"),
        make<QVTutorialData>("Tap on the floating camera button to open Taviks camera, from there you can enable/disable the flash, change camera to front or rear, enable/disable the timer, long press on the timer button then the menu will appear and choose the timer\u2019s duration then click on the ring button to start the timer.", "2.square.fill"),
        make<QVTutorialData>("If you enable editing section then once you take the photo, it will open up the editor automatically, if it\u2019s disabled then you can tap on the photo preview to open the editor.", "3.square.fill"),
        make<QVTutorialData>("Long press on the ring button to start recording your video", "4.square.fill"),
        make<QVTutorialData>("From the editor you can add drawings, text, emoji, stickers, drag objects around, pinch with two fingers to increase or decrease it\u2019s size, use two fingers and rotate your fingers to rotate the objects, drag them to the delete button and release to delete them.", "5.square.fill"),
        make<QVTutorialData>("Tap on the delete button to clear all previous editing, once you\u2019ve made changes with the photo then tap on the plane button to save the photo.", "6.square.fill"),
    };
    // setConfig() can leave the config null; the name is then empty and the subtitle ends after
    // "use ".
    std::string name = m_config ? m_config->tweakName() : std::string();
    std::string subtitle = "A walk through tutorial how to use %@";
    // The marker is at index 35, and "Tavik" takes the place of its two characters. The literal
    // must keep the marker, as replace() throws when find() comes back with npos.
    subtitle.replace(subtitle.find("%@"), 2, name);
    auto tutorial = make<QVTutorialViewController>(name, subtitle, std::move(steps));
    presentViewController(tutorial, true, nullptr);
}
