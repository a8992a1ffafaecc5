/*
 * Tests writing dictionaries as XML in two flavours, the xmldict form and a property list, and
 * reading them back. The writer tests pin the exact layout: tab indentation, 45-character lines of
 * base64, the element chosen for each value type, and how shared or cyclic containers are written.
 * The reader tests cover round trips, merging into a dictionary that already has content, how
 * lenient the reader is with each element, and refusing damaged input or input that declares
 * entities while leaving the target untouched. File tests also run external tools where they are
 * installed, and the preferences file is saved and loaded by its two naming arguments.
 */
#include "sets/XMLDictionary.h"

#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Covers each value kind the writer handles: a string needing escapes and non-ASCII, a negative
// integer, a whole-number real, a fraction, a boolean, a date, a nested dictionary, a mixed list
// and a byte block.
DictionaryPtr sample()
{
    auto inner = Dictionary::create();
    inner->setValue("depth", 2);
    auto list = Collection::create();
    list->Add("one");
    list->Add(2);
    list->Add(false);
    auto d = Dictionary::create();
    d->setValue("Name", "Ünïcode <&> \"quoted\"");
    d->setValue("Count", -7);
    d->setValue("Ratio", 3.0);
    d->setValue("Half", 0.5);
    d->setValue("On", true);
    d->setValue("When", QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    d->setValue("Inner", inner);
    d->setValue("List", list);
    d->setValue("Bytes", MemoryBlock{QByteArray(100, '\x7f')});
    return d;
}

QByteArray exported(const Dictionary &d, bool plist = false) { return XMLDictionary::ExportXMLString(d, plist); }

// Messages the reader sends to the log.
QStringList g_logged;
void captureLog(QtMsgType, const QMessageLogContext &, const QString &msg) { g_logged << msg; }

} // namespace

TEST(XMLDictionaryWriter, DocumentLayout)
{
    auto d = Dictionary::create();
    d->setValue("Name", "abc");
    auto inner = Dictionary::create();
    inner->setValue("n", 1);
    d->setValue("Inner", inner);
    d->setValue("Data", MemoryBlock{QByteArray(100, 'x')});
    // 100 bytes encode to 136 base64 characters (34 groups of 4). Written 45 per line, that is
    // three full lines and one of a single character, each indented one tab deeper than the data
    // element.
    const QByteArray b64 = QByteArray(100, 'x').toBase64();
    const QByteArray expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE xmldict PUBLIC \"-//Tildesoft//DTD XMLDICT 1.1//EN\" \"http://www.tildesoft.com/DTDs/XMLDict-1.1.dtd\">\n"
        "<xmldict version=\"1.1\">\n"
        "\t<key>Name</key>\n\t<string>abc</string>\n"
        "\t<key>Inner</key>\n\t<dict>\n\t\t<key>n</key>\n\t\t<integer>1</integer>\n\t</dict>\n"
        "\t<key>Data</key>\n\t<data>\n\t" + b64.mid(0, 45) + "\n\t" + b64.mid(45, 45) + "\n\t" + b64.mid(90, 45)
        + "\n\t" + b64.mid(135) + "\n\t</data>\n"
        "</xmldict>\n";
    EXPECT_EQ(b64.size(), 136);
    EXPECT_EQ(exported(*d), expected);

    // An empty dictionary still yields a valid root. The plist form always wraps its content in a
    // dict element, while xmldict puts keys straight under the root.
    EXPECT_TRUE(exported(Dictionary()).endsWith("<xmldict version=\"1.1\">\n</xmldict>\n"));
    EXPECT_TRUE(exported(Dictionary(), true).endsWith("<plist version=\"1.0\">\n<dict>\n</dict>\n</plist>\n"));
}

TEST(XMLDictionaryWriter, ValueElements)
{
    struct Case {
        DictValue value;
        const char *xmldict;
        const char *plist;
    };
    // Reals drop a leading zero (0.5 becomes .5) and a tiny value prints as .0. A colour is its
    // RGB number in hex without padding, so black is #0 and blue is #FF. The plist form has no
    // colour, null or file element and writes false for each. Types the xmldict form does not know
    // become null, and control characters are removed from strings.
    const Case cases[] = {
        {DictValue(3.0), "<real>3.0</real>", "<real>3.0</real>"},
        {DictValue(-2.25), "<real>-2.25</real>", "<real>-2.25</real>"},
        {DictValue(0.5), "<real>.5</real>", "<real>.5</real>"},
        {DictValue(1e-20), "<real>.0</real>", "<real>.0</real>"},
        {DictValue(3), "<integer>3</integer>", "<integer>3</integer>"},
        {DictValue(-7), "<integer>-7</integer>", "<integer>-7</integer>"},
        {DictValue(QColor(0, 0, 0)), "<color>#0</color>", "<false/>"},
        {DictValue(QColor(255, 0, 0)), "<color>#FF0000</color>", "<false/>"},
        {DictValue(QColor(0, 0, 255)), "<color>#FF</color>", "<false/>"},
        {DictValue(), "<null/>", "<false/>"},
        {DictValue(0.5f), "<null/>", "<false/>"},
        {DictValue(int64_t(5)), "<null/>", "<false/>"},
        {DictValue(Currency{1}), "<null/>", "<false/>"},
        {DictValue(OtherObject{"Picture"}), "<null/>", "<false/>"},
        {DictValue(FolderItem("/tmp")), "<file>", "<false/>"},
        {DictValue(QString("a\x01" "b")), "<string>ab</string>", "<string>ab</string>"},
    };
    for (const auto &c : cases) {
        Dictionary d;
        d.setValue("k", c.value);
        EXPECT_TRUE(exported(d).contains(c.xmldict)) << c.xmldict;
        EXPECT_TRUE(exported(d, true).contains(c.plist)) << c.plist;
    }
}

TEST(XMLDictionaryWriter, SharedAndCyclicContainers)
{
    auto inner = Dictionary::create();
    inner->setValue("x", 1);
    auto d = Dictionary::create();
    d->setValue("a", inner);
    d->setValue("b", inner);
    d->setValue("self", d);
    // A dictionary met a second time, whether shared under "b" or the dictionary itself under
    // "self", is written as an empty dict, so the one integer appears once and the export ends.
    // Removing self afterwards breaks the loop the test created.
    const QByteArray text = exported(*d);
    d->Remove("self");
    EXPECT_EQ(text.count("<integer>1</integer>"), 1);
    EXPECT_TRUE(text.contains("<key>b</key>\n\t<dict>\n\t</dict>"));
    EXPECT_TRUE(text.contains("<key>self</key>\n\t<dict>\n\t</dict>"));
}

TEST(XMLDictionaryReader, RoundTripBothFlavours)
{
    const auto d = sample();
    // Both flavours must read back equal to the original, so no value kind is lost in either.
    for (bool plist : {false, true}) {
        Dictionary back;
        ASSERT_TRUE(XMLDictionary::LoadXML(back, exported(*d, plist))) << plist;
        EXPECT_EQ(back, *d) << plist;
    }
    // The reader adds to what is there: nested dicts merge, arrays replace.
    Dictionary target;
    auto inner = Dictionary::create();
    inner->setValue("kept", "yes");
    target.setValue("Inner", inner);
    target.setValue("Other", 1);
    auto oldList = Collection::create();
    oldList->Add("old");
    target.setValue("List", oldList);
    // Loading into a filled dictionary keeps its other keys and merges into a nested dictionary
    // that already exists, but a list is replaced: 3 items, not old plus 3.
    ASSERT_TRUE(XMLDictionary::LoadXML(target, exported(*d)));
    EXPECT_EQ(target.Value("Inner").dictionary()->Value("kept").toString(), "yes");
    EXPECT_EQ(target.Value("Inner").dictionary()->Value("depth").toInteger(), 2);
    EXPECT_EQ(target.Value("Other").toInteger(), 1);
    EXPECT_EQ(target.Value("List").collection()->Count(), 3);
}

TEST(XMLDictionaryReader, DocumentsAndElements)
{
    struct Case {
        const char *what;
        QByteArray text;
        bool accepted;
        const char *key;
        DictValue expected;
    };
    const QByteArray x = "<?xml version=\"1.0\"?>\n";
    // Rules on the root: any element name is accepted, and a missing version is accepted, but a
    // newer version is refused. A plist must contain a dict. Rules on values: a key directly after
    // a key leaves b empty, and empty data reads as null. A colour's first character is skipped.
    // An integer keeps its leading whole part, so 12.9xyz gives 12. A bare & becomes "and" and br
    // tags are removed. Both \r\n and \r become \n, and markup inside a string is kept as text. An
    // unknown element is skipped, and a UTC date is turned into local time.
    const Case cases[] = {
        {"no version attribute", x + "<xmldict><key>a</key><integer>4</integer></xmldict>", true, "a", DictValue(4)},
        {"newer xmldict", x + "<xmldict version=\"1.2\"><key>a</key><integer>4</integer></xmldict>", false, "a", DictValue()},
        {"any root name", x + "<stuff version=\"1.0\"><key>a</key><true/></stuff>", true, "a", DictValue(true)},
        {"plist with array first", x + "<plist version=\"1.0\"><array/></plist>", false, "a", DictValue()},
        {"plist of whitespace", x + "<plist version=\"1.0\">\n  \n</plist>", false, "a", DictValue()},
        {"newer plist", x + "<plist version=\"1.1\"><dict/></plist>", false, "a", DictValue()},
        {"key after key", x + "<xmldict><key>a</key><key>b</key><integer>1</integer></xmldict>", true, "b", DictValue()},
        {"empty data", x + "<xmldict><key>a</key><data>\n\t</data></xmldict>", true, "a", DictValue()},
        {"colour with any first character", x + "<xmldict><key>a</key><color>&amp;FF0000</color></xmldict>", true, "a", DictValue(QColor(255, 0, 0))},
        {"colour blue", x + "<xmldict><key>a</key><color>#FF</color></xmldict>", true, "a", DictValue(QColor(0, 0, 255))},
        {"integer with fraction", x + "<xmldict><key>a</key><integer>12.9xyz</integer></xmldict>", true, "a", DictValue(12)},
        {"lone ampersand", x + "<xmldict><key>a</key><string>salt & pepper</string></xmldict>", true, "a", DictValue("salt and pepper")},
        {"br removed", x + "<xmldict><key>a</key><string>one<br />two</string></xmldict>", true, "a", DictValue("onetwo")},
        {"line ends made uniform", x + "<xmldict><key>a</key><string>one\r\ntwo\rthree</string></xmldict>", true, "a", DictValue("one\ntwo\nthree")},
        {"markup inside a string", x + "<xmldict><key>a</key><string>a<![CDATA[<b>]]><i>c</i></string></xmldict>", true, "a", DictValue("a<![CDATA[<b>]]><i>c</i>")},
        {"unknown element skipped", x + "<xmldict><key>a</key><widget/><key>b</key><integer>2</integer></xmldict>", true, "b", DictValue(2)},
        {"date", x + "<xmldict><key>a</key><date>2006-05-14T09:05:07Z</date></xmldict>", true, "a",
         DictValue(QDateTime(QDate(2006, 5, 14), QTime(9, 5, 7), Qt::UTC).toLocalTime())},
    };
    // A refused document must leave the target empty.
    for (const auto &c : cases) {
        Dictionary d;
        EXPECT_EQ(XMLDictionary::LoadXML(d, c.text), c.accepted) << c.what;
        if (c.accepted) EXPECT_EQ(d.Value(c.key), c.expected) << c.what;
        else EXPECT_EQ(d.Count(), 0) << c.what;
    }
}

TEST(XMLDictionaryReader, DamagedAndHostileInputIsRefused)
{
    TempHome home;
    const QString secret = home.file("secret.txt");
    QFile s(secret);
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    s.write("SECRET");
    s.close();

    // 5000 nested dicts go past the depth the reader allows, while 200 levels are read in full
    // below.
    QByteArray deep = "<xmldict>";
    for (int i = 0; i < 5000; ++i) deep += "<key>k</key><dict>";
    // Each entity level expands tenfold, so twelve uses of e would each become 20 x 10^4
    // characters.
    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaa\">";
    laughs += "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">";
    laughs += "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]>";
    laughs += "<xmldict><key>a</key><string>&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;</string></xmldict>";
    const QByteArray good = exported(*sample());
    // The entity points at a local file by path, to show its contents are never read in.
    const QByteArray external = "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file://" + secret.toUtf8()
        + "\">]><xmldict><key>a</key><string>&e;</string></xmldict>";
    struct Case {
        const char *what;
        QByteArray text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not XML", "\x89PNG\r\n\x1a\n"},
        {"truncated", good.left(good.size() / 2)},
        {"nesting too deep", deep},
        {"entity expansion bomb", laughs},
        // One entity, expanded only a few times here, is refused all the same.
        {"entity declared", "<?xml version=\"1.0\"?><!DOCTYPE xmldict [<!ENTITY e \"xyz\">]>"
                            "<xmldict><key>a</key><string>&e;&e;</string></xmldict>"},
        {"parameter entity declared", "<?xml version=\"1.0\"?><!DOCTYPE xmldict [<!ENTITY % p \"xyz\">]>"
                                      "<xmldict><key>a</key><string>b</string></xmldict>"},
    };
    // Every refused document must leave the existing "untouched" entry as the only key, so a
    // failure changes nothing already stored.
    for (const auto &c : cases) {
        Dictionary d;
        d.setValue("untouched", 1);
        EXPECT_FALSE(XMLDictionary::LoadXML(d, c.text)) << c.what;
        EXPECT_EQ(d.Count(), 1) << c.what;
    }
    // An external entity is never fetched.
    Dictionary d;
    // The result is not asserted, only that the file's text did not end up in the value.
    XMLDictionary::LoadXML(d, external);
    EXPECT_FALSE(d.Value("a").toString().contains("SECRET"));

    // A document type without entities is read, as property lists carry one.
    for (const QByteArray doctype : {QByteArray("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"),
                                     QByteArray("<!DOCTYPE plist [<!ELEMENT plist ANY>]>")}) {
        Dictionary p;
        EXPECT_TRUE(XMLDictionary::LoadXML(p, "<?xml version=\"1.0\"?>" + doctype
                                                 + "<plist version=\"1.0\"><dict><key>a</key><string>b</string></dict></plist>"))
            << doctype.constData();
        EXPECT_EQ(p.Value("a").toString(), "b");
    }
}

TEST(XMLDictionaryReader, DeepNestingReadsEveryLevel)
{
    // Containers and markup inside strings, many levels deep, read back whole.
    QByteArray doc = "<xmldict><key>s</key><string>";
    for (int i = 0; i < 200; ++i) doc += "<b x=\"1\">";
    doc += "text &amp; more";
    for (int i = 0; i < 200; ++i) doc += "</b>";
    doc += "</string>";
    for (int i = 0; i < 200; ++i) doc += "<key>d</key><dict>";
    doc += "<key>leaf</key><integer>7</integer>";
    for (int i = 0; i < 200; ++i) doc += "</dict>";
    doc += "</xmldict>";
    Dictionary d;
    ASSERT_TRUE(XMLDictionary::LoadXML(d, doc));
    const QString s = d.Value("s").toString();
    EXPECT_TRUE(s.startsWith("<b x=\"1\"><b x=\"1\">"));
    EXPECT_TRUE(s.contains("<b x=\"1\">text &amp; more</b></b>"));
    EXPECT_EQ(s.count("<b "), 200);
    DictionaryPtr level = d.Value("d").dictionary();
    // Walks 199 more levels down to the innermost dictionary, and stops early if any level is
    // missing.
    for (int i = 1; i < 200 && level; ++i) level = level->Value("d").dictionary();
    ASSERT_TRUE(level);
    EXPECT_EQ(level->Value("leaf").toInteger(), 7);
}

TEST(XMLDictionaryReader, ParseErrorIsLogged)
{
    g_logged.clear();
    // The previous handler is put back straight after the load, so only the reader's own message
    // is captured.
    const auto previous = qInstallMessageHandler(captureLog);
    Dictionary d;
    const bool ok = XMLDictionary::LoadXML(d, QByteArray("<xmldict>\n<key>a</key>\n<string>broken line three</strin>\n</xmldict>\n"));
    qInstallMessageHandler(previous);
    EXPECT_FALSE(ok);
    ASSERT_EQ(g_logged.size(), 1);
    // The message gives the line number of the error and ends with that line quoted.
    EXPECT_TRUE(g_logged[0].startsWith("XML parse error:3:")) << g_logged[0].toStdString();
    EXPECT_TRUE(g_logged[0].endsWith(", \"<string>broken line three</strin>\"")) << g_logged[0].toStdString();
}

TEST(XMLDictionaryFiles, OtherToolsReadWhatIsWritten)
{
    TempHome home;
    const auto d = sample();
    const QString xmldict = home.file("dict.xml"), plist = home.file("dict.plist");
    ASSERT_TRUE(XMLDictionary::SaveXML(*d, FolderItem(xmldict), false));
    ASSERT_TRUE(XMLDictionary::SaveXML(*d, FolderItem(plist), true));
    // Saving into a folder that does not exist returns false rather than creating it.
    EXPECT_FALSE(XMLDictionary::SaveXML(*d, FolderItem(home.file("no/such/folder/x.xml")), false));
    Dictionary back;
    ASSERT_TRUE(XMLDictionary::LoadXML(back, FolderItem(xmldict)));
    EXPECT_EQ(back, *d);
    EXPECT_FALSE(XMLDictionary::LoadXML(back, FolderItem(home.file("missing.xml"))));

    // xmllint is optional. --nonet lets it check both files as well-formed without fetching the
    // DTD named in the header.
    if (haveTool("xmllint")) {
        for (const QString &f : {xmldict, plist}) {
            QProcess lint;
            lint.start("xmllint", {"--noout", "--nonet", f});
            ASSERT_TRUE(lint.waitForFinished(30000));
            EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
        }
    }
    // The plist file must load in Python's plistlib with each type intact, which checks it against
    // a reader that is not this code.
    if (!haveTool("python3")) GTEST_SKIP() << "python3 is not installed";
    QProcess py;
    py.start("python3", {"-c",
                         "import plistlib,sys\n"
                         "d=plistlib.load(open(sys.argv[1],'rb'))\n"
                         "assert d['Count']==-7 and d['Ratio']==3.0 and d['Half']==0.5 and d['On'] is True\n"
                         "assert d['Inner']=={'depth':2} and d['List']==['one',2,False]\n"
                         "assert d['Bytes']==b'\\x7f'*100 and d['Name']=='\\u00dcn\\u00efcode <&> \"quoted\"'\n"
                         "print('ok')",
                         plist});
    ASSERT_TRUE(py.waitForFinished(30000));
    EXPECT_EQ(py.readAllStandardOutput().trimmed(), "ok") << py.readAllStandardError().toStdString();
}

TEST(PreferencesFile, SaveAndLoad)
{
    TempHome home;
    // Loading preferences that were never saved gives an empty dictionary, not null.
    EXPECT_EQ(XMLDictionary::PreferencesDataLoad("Glimmerlay3", "Brightfen")->Count(), 0);
    Dictionary prefs;
    prefs.setValue("Suffix", "wtmk");
    prefs.setValue("Quality", 80);
    ASSERT_TRUE(XMLDictionary::PreferencesDataSave(prefs, "Glimmerlay3", "Brightfen"));
    // The file lands under .config in the home and takes its name from both arguments. The second
    // argument is matched case for case, so the lowercase spelling finds nothing.
    EXPECT_TRUE(QFile::exists(home.file(".config/Glimmerlay/com.Brightfen.Glimmerlay3.prefs")));
    EXPECT_EQ(*XMLDictionary::PreferencesDataLoad("Glimmerlay3", "Brightfen"), prefs);
    EXPECT_EQ(XMLDictionary::PreferencesDataLoad("Glimmerlay3", "brightfen")->Count(), 0);

    // Each save rewrites the whole file, so a removed key is gone after reload. Lookup ignores key
    // case, since "suffix" finds the value stored under "Suffix".
    prefs.Remove("Quality");
    ASSERT_TRUE(XMLDictionary::PreferencesDataSave(prefs, "Glimmerlay3", "Brightfen"));
    const auto back = XMLDictionary::PreferencesDataLoad("Glimmerlay3", "Brightfen");
    EXPECT_FALSE(back->HasKey("Quality"));
    EXPECT_EQ(back->Value("suffix").toString(), "wtmk");
}
