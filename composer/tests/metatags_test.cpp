#include "composer/metatags.h"

#include <gtest/gtest.h>

TEST(ComposeMetaTags, RoadOfOneRequest)
{
    MetaTagInput input;
    input.Title = "Home";
    input.RobotsChecked = true;
    input.Robots = "INDEX,FOLLOW";
    input.RedirectUrl = "http://";
    input.RedirectSeconds = "0";
    const MetaTagResult result = ComposeMetaTags(input);
    EXPECT_TRUE(result.Warnings.empty());
    EXPECT_EQ(result.Text,
              "<head>\r\n<title>Home</title>\r\n<meta name=\"robots\" content=\"INDEX,FOLLOW\">\r\n</head>");
}
