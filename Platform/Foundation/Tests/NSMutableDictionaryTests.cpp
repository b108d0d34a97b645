#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "Platform/Foundation/NSMutableDictionary.h"
#include "Platform/Foundation/NSURL.h"

TEST(NSMutableDictionary, AnObjectIsFoundOnlyAsItsOwnType)
{
    NSMutableDictionary dictionary(3);
    const std::shared_ptr<NSURL> url = NSURL::URLWithString("mechs://arena");
    dictionary.setObject(url, "url");
    dictionary.setObject(std::make_shared<std::string>("com.example"), "source");
    EXPECT_EQ(url, dictionary.objectForKey<NSURL>("url"));
    EXPECT_EQ(nullptr, dictionary.objectForKey<std::string>("url")) << "another type is not handed out";
    ASSERT_NE(nullptr, dictionary.objectForKey<std::string>("source"));
    EXPECT_EQ("com.example", *dictionary.objectForKey<std::string>("source"));
    EXPECT_EQ(nullptr, dictionary.objectForKey<NSURL>("missing"));
    EXPECT_EQ(nullptr, dictionary.anyObjectForKey("missing"));

    // Copied under another key, an object keeps its type.
    dictionary.setAnyObject(*dictionary.anyObjectForKey("url"), "copy");
    EXPECT_EQ(url, dictionary.objectForKey<NSURL>("copy"));
    EXPECT_EQ((std::vector<std::string>{"url", "source", "copy"}), dictionary.allKeys());
}

TEST(NSMutableDictionary, SettingAKeyAgainReplacesItsObjectAndNullIsNotStored)
{
    NSMutableDictionary dictionary;
    dictionary.setObject(std::make_shared<int>(1), "a");
    dictionary.setObject(std::make_shared<std::string>("two"), "a");
    EXPECT_EQ(1u, dictionary.count());
    EXPECT_EQ(nullptr, dictionary.objectForKey<int>("a"));
    EXPECT_EQ("two", *dictionary.objectForKey<std::string>("a"));
    dictionary.setObject(std::shared_ptr<int>(), "b");
    dictionary.setAnyObject(NSMutableDictionary::AnyObject{}, "c");
    EXPECT_EQ(1u, dictionary.count());
    EXPECT_EQ(nullptr, dictionary.anyObjectForKey("b"));
}

TEST(NSMutableDictionary, ItKeepsItsObjectsAlive)
{
    std::weak_ptr<std::string> watched;
    {
        NSMutableDictionary dictionary;
        {
            std::shared_ptr<std::string> text = std::make_shared<std::string>("kept");
            watched = text;
            dictionary.setObject(text, "text");
        }
        EXPECT_FALSE(watched.expired());
    }
    EXPECT_TRUE(watched.expired());
}
