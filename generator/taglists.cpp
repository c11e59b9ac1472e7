/*
 * Hands out three fixed lists of choices as references to string lists that are built on the first
 * call and then shared by later callers until the program ends.
 */
#include "generator/taglists.h"

// The chosen entry's text is also the data: the window reads it back with currentText() and passes
// it on as the site's classification. Rewording an entry here therefore changes the value handed
// to the tag composer, not just the label on screen.
const QStringList& SiteClassifications()
{
    // A local static is built once, even if two threads make the first call together, and being
    // const it cannot be altered through the returned reference. The entries are not strictly
    // sorted, as "Entertainment - Support" stands before "Entertainment - Site", so a lookup must
    // not rely on a binary search.
    static const QStringList entries{
        QStringLiteral("Advertising and Marketing"),
        QStringLiteral("Agriculture"),
        QStringLiteral("Antiques"),
        QStringLiteral("Arts and Craft"),
        QStringLiteral("Avaition"),
        QStringLiteral("Bar"),
        QStringLiteral("Business Banking"),
        QStringLiteral("Business Supplies"),
        QStringLiteral("Business and Economy"),
        QStringLiteral("Career Services"),
        QStringLiteral("Catalogs"),
        QStringLiteral("Children"),
        QStringLiteral("Christmas"),
        QStringLiteral("Commercial"),
        QStringLiteral("Communications"),
        QStringLiteral("Communications and Networking"),
        QStringLiteral("Computer Multimedia"),
        QStringLiteral("Computers"),
        QStringLiteral("Construction"),
        QStringLiteral("Consumer"),
        QStringLiteral("Consumer Children"),
        QStringLiteral("Consumer Electronics"),
        QStringLiteral("Design"),
        QStringLiteral("Drinks"),
        QStringLiteral("Education"),
        QStringLiteral("Emergency Services"),
        QStringLiteral("Engineering"),
        QStringLiteral("Entertainment"),
        QStringLiteral("Entertainment - Information"),
        QStringLiteral("Entertainment - Software"),
        QStringLiteral("Entertainment - Support"),
        QStringLiteral("Entertainment - Site"),
        QStringLiteral("Family"),
        QStringLiteral("Family - Services"),
        QStringLiteral("Flags"),
        QStringLiteral("Flowers"),
        QStringLiteral("Flowers and Gardening"),
        QStringLiteral("Food and Beverage"),
        QStringLiteral("Freelance Services"),
        QStringLiteral("Fund Raising"),
        QStringLiteral("General Hardware"),
        QStringLiteral("General Merchandise"),
        QStringLiteral("General Software"),
        QStringLiteral("Gift Baskets"),
        QStringLiteral("Gifts"),
        QStringLiteral("Government"),
        QStringLiteral("Hardware"),
        QStringLiteral("Hardware Peripherals"),
        QStringLiteral("Health"),
        QStringLiteral("Health Nursing"),
        QStringLiteral("Hobbies"),
        QStringLiteral("Human Resources"),
        QStringLiteral("Index Site"),
        QStringLiteral("Internet"),
        QStringLiteral("Internet Services"),
        QStringLiteral("Macintosh"),
        QStringLiteral("Mass Storage"),
        QStringLiteral("Math"),
        QStringLiteral("Media"),
        QStringLiteral("Media Services"),
        QStringLiteral("Medical"),
        QStringLiteral("Medical Dentistry"),
        QStringLiteral("Medical Equipment"),
        QStringLiteral("Museums"),
        QStringLiteral("Personal"),
        QStringLiteral("Recreational"),
        QStringLiteral("Science"),
        QStringLiteral("Security Services"),
        QStringLiteral("Social Science"),
        QStringLiteral("Software"),
        QStringLiteral("Sports"),
        QStringLiteral("Tourism Airlines"),
        QStringLiteral("Travel Agents"),
        QStringLiteral("Veterinary"),
        QStringLiteral("Web Hosting"),
        QStringLiteral("Web Programming"),
    };
    return entries;
}

// As with the classifications, the selected text itself goes into the input, so there is no
// separate code or index to keep in step with these entries.
const QStringList& SiteRatings()
{
    static const QStringList entries{
        QStringLiteral("General"),
        QStringLiteral("Mature"),
        QStringLiteral("Restricted"),
        QStringLiteral("Safe For Kids"),
    };
    return entries;
}

// The box lets the user pick one entry, so a combination of directives has to be an entry of its
// own. "INDEX,FOLLOW" is a single string with a comma in it, not two choices.
const QStringList& RobotsOptions()
{
    static const QStringList entries{
        QStringLiteral("ALL"),
        QStringLiteral("INDEX,FOLLOW"),
        QStringLiteral("INDEX"),
        QStringLiteral("FOLLOW"),
        QStringLiteral("NOINDEX"),
        QStringLiteral("NOFOLLOW"),
        QStringLiteral("NOINDEX, NOFOLLOW"),
        QStringLiteral("NONE"),
    };
    // The reference stays valid after the call because the list is static; a plain local list
    // would be destroyed on return.
    return entries;
}
