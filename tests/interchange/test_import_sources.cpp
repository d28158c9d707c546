// Each source's export, written by hand from its documented layout, imported
// into an empty tree and checked field by field.
#include "import_fixture.h"

namespace {

using Lines = std::vector<std::string>;

TEST(ImportSources, ChromeNamesByHostAndKeepsQuotedText) {
    const std::string csv =
        std::string("\xEF\xBB\xBF") +
        "name,url,username,password,note\r\n"
        "example.org,https://example.org/login,ann@example.org,\"p,ass\"\"word\",\r\n"
        ",https://Mail.Example.COM:8443/x,bob,secret,\"line 1\r\nline 2\"\r\n"
        ",,,pw-only,\r\n"
        ",,carl,pw4,\r\n"
        "Bücher 😀,https://xn--bcher-kva.example,dora,pw5,\r\n"
        ",Home Router/admin,admin,pw6,\r\n" // words, not a host: kept as written
        ",intranet.Example/x,ed,pw7,\r\n" + // a host without scheme
        ",," +
        std::string(210, 'l') + ",pw8,\r\n"; // a login too long for a name
    TKeyvaleTree tree;
    TImportRun run = RunImport(tree, csv);
    ASSERT_EQ(run.readError, "");
    const std::string top = "Imported from Chrome 2026-12-10";
    EXPECT_EQ(
        Contents(tree),
        (Lines{top,
               top + "/example.org | ann@example.org | p,ass\"word | ann@example.org | "
                     "https://example.org/login | ",
               top + "/mail.example.com | bob | secret |  | https://Mail.Example.COM:8443/x | "
                     "line 1\nline 2",
               top + "/Imported |  | pw-only |  |  | ", top + "/carl | carl | pw4 |  |  | ",
               top + "/Bücher 😀 | dora | pw5 |  | https://xn--bcher-kva.example | ",
               top + "/Home Router | admin | pw6 |  | Home Router/admin | ",
               top + "/intranet.example | ed | pw7 |  | intranet.Example/x | ",
               top + "/Imported (2) | " + std::string(210, 'l') + " | pw8 |  |  | "}));
    EXPECT_EQ(tree.Text(run.destination), top);
    EXPECT_EQ(run.plan.records, 8u);
    EXPECT_EQ(run.plan.folders, 1u);

    // Before 2023 Chrome wrote no note column.
    TKeyvaleTree old;
    RunImport(old, "name,url,username,password\nsite,https://site.net,u,p\n");
    EXPECT_EQ(Contents(old)[1],
              "Imported from Chrome 2026-12-10/site | u | p |  | https://site.net | ");
}

TEST(ImportSources, FirefoxKeepsRealmAndTimesInTheNoteAndSkipsItsOwnAccount) {
    const std::string csv =
        "\"url\",\"username\",\"password\",\"httpRealm\",\"formActionOrigin\",\"guid\","
        "\"timeCreated\",\"timeLastUsed\",\"timePasswordChanged\"\r\n"
        "\"https://shop.example\",\"eve\",\"pa\"\"ss\",,\"https://shop.example\","
        "\"{0a1b}\",\"1700000000000\",\"1700000000000\",\"1700000000000\"\r\n"
        "\"https://intranet.example\",\"\",\"admin\",\"Staff only\",,\"{2c3d}\","
        "\"1600000000000\",\"1600000000000\",\"1600000000000\"\r\n"
        "\"chrome://FirefoxAccounts\",\"ann@example.org\",\"{\"\"version\"\":1}\","
        "\"Firefox Accounts credentials\",,\"{4e5f}\",\"1600000000000\",\"1600000000000\","
        "\"1600000000000\"\r\n";
    TKeyvaleTree tree;
    TImportRun run = RunImport(tree, csv);
    ASSERT_EQ(run.readError, "");
    // Firefox's sign-in to its own account is Firefox's, as Firefox treats it.
    EXPECT_EQ(run.plan.skipped,
              (std::vector<TImportRefusal>{
                  {"line 4", "Firefox's sign-in to its own account (chrome://FirefoxAccounts), "
                             "which Firefox keeps for itself and never imports"}}));
    const std::string top = "Imported from Firefox 2026-12-10";
    const std::string times = "Created: 2023-11-14 22:13:20 UTC\nLast used: 2023-11-14 22:13:20 "
                              "UTC\nPassword changed: 2023-11-14 22:13:20 UTC";
    EXPECT_EQ(Contents(tree),
              (Lines{top,
                     top +
                         "/shop.example | eve | pa\"ss |  | https://shop.example | "
                         "Form action: https://shop.example\n" +
                         times,
                     top + "/intranet.example |  | admin |  | https://intranet.example | "
                           "HTTP realm: Staff only\nCreated: 2020-09-13 12:26:40 UTC\nLast used: "
                           "2020-09-13 12:26:40 UTC\nPassword changed: 2020-09-13 12:26:40 UTC"}));
}

TEST(ImportSources, BitwardenCsvBuildsNestedFoldersAndKeepsExtras) {
    const std::string csv =
        "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,login_password,"
        "login_totp\n"
        "Work/Mail,1,login,Webmail,\"first\nsecond\",\"PIN: 1234\nColour: blue\",0,"
        "\"https://mail.example,https://webmail.example\",ann,pw1,JBSWY3DPEHPK3PXP\n"
        "Work,,login,VPN,,,1,https://vpn.example,ann,pw2,\n"
        ",,note,Wifi,WPA key is on the router,,0,,,,\n"
        "Work/Mail,,login,Webmail,,,0,https://other.example,bob,pw3,\n";
    TKeyvaleTree tree;
    ASSERT_EQ(RunImport(tree, csv).readError, "");
    const std::string top = "Imported from Bitwarden 2026-12-10";
    EXPECT_EQ(Contents(tree),
              (Lines{top, top + "/Work", top + "/Work/Mail",
                     top + "/Work/Mail/Webmail | ann | pw1 |  | https://mail.example | first\n"
                           "second\n\nFavorite: yes\nPIN: 1234\nColour: blue\nURL 2: "
                           "https://webmail.example\nTOTP: JBSWY3DPEHPK3PXP",
                     top + "/Work/Mail/Webmail (2) | bob | pw3 |  | https://other.example | ",
                     top + "/Work/VPN | ann | pw2 |  | https://vpn.example | Master password "
                           "re-prompt: yes",
                     top + "/Wifi |  |  |  |  | WPA key is on the router"}));
}

TEST(ImportSources, BitwardenJsonLoginsNotesCardsAndCustomFields) {
    const std::string json = R"({"encrypted": false,
      "folders": [{"id": "f1", "name": "Bank"}, {"id": "f2", "name": "Bank/Cards"}],
      "items": [
        {"id": "i1", "folderId": "f1", "type": 1, "name": "Online banking", "notes": null,
         "favorite": false, "reprompt": 0,
         "fields": [{"name": "Customer no", "value": "778899", "type": 0},
                    {"name": "Paperless", "value": "true", "type": 2}],
         "login": {"username": "ann@example.org", "password": "s3cret",
                   "totp": "otpauth://totp/Bank?secret=JBSWY3DP",
                   "uris": [{"match": null, "uri": "https://bank.example"},
                            {"match": null, "uri": "https://m.bank.example"}]}},
        {"id": "i2", "folderId": "f2", "type": 3, "name": "Visa", "notes": "blue card",
         "favorite": true, "card": {"cardholderName": "Ann Example", "brand": "Visa",
         "number": "4111111111111111", "expMonth": "4", "expYear": "2030", "code": "123"}},
        {"id": "i3", "folderId": null, "type": 2, "name": "", "notes": "only a note",
         "secureNote": {"type": 0}}]})";
    TKeyvaleTree tree;
    TImportRun run = RunImport(tree, json);
    ASSERT_EQ(run.readError, "");
    const std::string top = "Imported from Bitwarden 2026-12-10";
    EXPECT_EQ(
        Contents(tree),
        (Lines{top, top + "/Bank",
               top + "/Bank/Online banking | ann@example.org | s3cret | ann@example.org | "
                     "https://bank.example | URL 2: https://m.bank.example\nTOTP: "
                     "otpauth://totp/Bank?secret=JBSWY3DP\nCustomer no: 778899\nPaperless: true",
               top + "/Bank/Cards",
               top + "/Bank/Cards/Visa |  |  |  |  | blue card\n\nCardholder: Ann Example\n"
                     "Brand: Visa\nNumber: 4111111111111111\nExpiry month: 4\nExpiry year: "
                     "2030\nSecurity code: 123\nFavorite: yes",
               top + "/Imported |  |  |  |  | only a note"}));

    TKeyvaleTree untouched;
    EXPECT_NE(RunImport(untouched, R"({"encrypted": true, "items": []})")
                  .readError.find("encrypted Bitwarden export"),
              std::string::npos);
}

// What Bitwarden holds beyond the five fields reaches the note: an SSH key
// whole, earlier passwords, where a passkey signs in and as whom, the
// times. An item of a kind Keyvale does not know is refused by its name.
TEST(ImportSources, BitwardenJsonKeepsKeysHistoryPasskeysAndTimes) {
    const std::string json = R"({"encrypted": false, "folders": [], "items": [
      {"id": "s1", "type": 5, "name": "Deploy key", "notes": "for CI",
       "creationDate": "2024-01-02T03:04:05.678Z", "revisionDate": "2024-02-03T04:05:06.789Z",
       "sshKey": {"privateKey": "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1r\nZXktdjEAAAAA\n-----END OPENSSH PRIVATE KEY-----\n",
                  "publicKey": "ssh-ed25519 AAAAC3NzaC1l ci@example",
                  "keyFingerprint": "SHA256:2nCp9M7p"}},
      {"id": "l1", "type": 1, "name": "Shop", "notes": null,
       "passwordHistory": [{"lastUsedDate": "2023-05-06T07:08:09.000Z", "password": "old-1"},
                           {"lastUsedDate": null, "password": "old-0"}],
       "login": {"username": "eve", "password": "new", "totp": null,
                 "uris": [{"match": null, "uri": "https://shop.example"}],
                 "passwordRevisionDate": "2024-01-01T00:00:00.000Z",
                 "fido2Credentials": [{"credentialId": "3b7c", "keyType": "public-key",
                   "keyAlgorithm": "ECDSA", "keyCurve": "P-256", "keyValue": "MIGHAgEAMBMG",
                   "rpId": "shop.example", "rpName": "Shop", "userHandle": "dXNlcg",
                   "userName": "eve@example.org", "userDisplayName": "Eve", "counter": "0",
                   "discoverable": "true", "creationDate": "2024-03-04T05:06:07.000Z"}]}},
      {"id": "x1", "type": 6, "name": "Future \u001b thing"},
      "not an item"]})";
    TKeyvaleTree tree;
    TImportRun run = RunImport(tree, json);
    ASSERT_EQ(run.readError, "");
    const std::string top = "Imported from Bitwarden 2026-12-10";
    EXPECT_EQ(Contents(tree),
              (Lines{top,
                     top + "/Deploy key |  |  |  |  | for CI\n\nSSH private key:\n"
                           "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1r\nZXktdjEAAAAA\n"
                           "-----END OPENSSH PRIVATE KEY-----\n"
                           "SSH public key: ssh-ed25519 AAAAC3NzaC1l ci@example\n"
                           "SSH key fingerprint: SHA256:2nCp9M7p\n"
                           "Created: 2024-01-02 03:04:05 UTC\n"
                           "Last modified: 2024-02-03 04:05:06 UTC",
                     top + "/Shop | eve | new |  | https://shop.example | "
                           "Passkey: shop.example (Shop), user eve@example.org (Eve), made "
                           "2024-03-04 05:06:07 UTC (Keyvale cannot sign in with a passkey: keep "
                           "it in Bitwarden or make a new one on the site)\n"
                           "Earlier password (until 2023-05-06 07:08:09 UTC): old-1\n"
                           "Earlier password: old-0\n"
                           "Password changed: 2024-01-01 00:00:00 UTC"}));
    EXPECT_EQ(run.plan.refused,
              (std::vector<TImportRefusal>{
                  {"item 3 \"Future \\x1b thing\"",
                   "it is of type 6, no kind of item Keyvale knows (login, secure note, card, "
                   "identity, SSH key)"},
                  {"item 4", "it is not an object"}}));
}

// Bitwarden nests a folder below another only where that one exists, and
// knows no escapes; organisations' collections become folders the same
// way, an item in several standing in its first with the others noted.
TEST(ImportSources, BitwardenFolderAndCollectionNamesNestAsBitwardenNestsThem) {
    const std::string json = R"({"encrypted": false,
      "folders": [{"id": "f1", "name": "Work"}, {"id": "f2", "name": "Work/Mail"},
                  {"id": "f3", "name": "Solo/Sub"}, {"id": "f4", "name": "\\\\server\\share"},
                  {"id": "f5", "name": "a\\/b"}],
      "collections": [{"id": "c1", "organizationId": "o1", "name": "Team"},
                      {"id": "c2", "organizationId": "o1", "name": "Team/Ops"},
                      {"id": "c3", "organizationId": "o1", "name": "Finance"},
                      {"id": "c4", "organizationId": "o1", "name": "Empty"}],
      "items": [
        {"type": 2, "name": "in Mail", "folderId": "f2", "notes": "m"},
        {"type": 2, "name": "in Solo/Sub", "folderId": "f3", "notes": "s"},
        {"type": 2, "name": "on the share", "folderId": "f4", "notes": "w"},
        {"type": 2, "name": "in a/b", "folderId": "f5", "notes": "a"},
        {"type": 1, "name": "Deploy", "organizationId": "o1", "collectionIds": ["c2", "c3"],
         "login": {"username": "bot", "password": "pw1"}},
        {"type": 1, "name": "Budget", "organizationId": "o1", "collectionIds": ["c3"],
         "login": {"username": "ann", "password": "pw2"}}]})";
    TKeyvaleTree tree;
    TImportRun run = RunImport(tree, json);
    ASSERT_EQ(run.readError, "");
    const std::string top = "Imported from Bitwarden 2026-12-10";
    EXPECT_EQ(
        Contents(tree),
        (Lines{top, top + "/Work", top + "/Work/Mail", top + "/Work/Mail/in Mail |  |  |  |  | m",
               top + "/Solo\\/Sub", // one folder: there is no "Solo"
               top + "/Solo\\/Sub/in Solo\\/Sub |  |  |  |  | s",
               top + "/\\\\\\\\server\\\\share", // "\\server\share", as Bitwarden shows it
               top + "/\\\\\\\\server\\\\share/on the share |  |  |  |  | w",
               top + "/a\\\\\\/b", // "a\/b": the backslash is part of the name
               top + "/a\\\\\\/b/in a\\/b |  |  |  |  | a", top + "/Team", top + "/Team/Ops",
               top + "/Team/Ops/Deploy | bot | pw1 |  |  | Also in collection: Finance",
               top + "/Finance", top + "/Finance/Budget | ann | pw2 |  |  | ",
               top + "/Empty (empty)"}));

    // An organisation's CSV export names the collections, joined by commas.
    const std::string csv =
        "collections,type,name,notes,fields,reprompt,login_uri,login_username,login_password,"
        "login_totp\n"
        "\"Team/Ops,Finance\",login,Deploy,,,0,https://ci.example,bot,pw1,\n"
        "Team,login,Wiki,,,0,https://wiki.example,ann,pw2,\n"
        "Finance,note,Budget,see the sheet,,0,,,,\n"
        ",login,Loose,,,0,,eve,pw3,\n";
    TKeyvaleTree fromCsv;
    TImportRun csvRun = RunImport(fromCsv, csv);
    ASSERT_EQ(csvRun.readError, "");
    EXPECT_EQ(Contents(fromCsv),
              (Lines{top, top + "/Team", top + "/Team/Ops",
                     top + "/Team/Ops/Deploy | bot | pw1 |  | https://ci.example | Also in "
                           "collection: Finance",
                     top + "/Team/Wiki | ann | pw2 |  | https://wiki.example | ", top + "/Finance",
                     top + "/Finance/Budget |  |  |  |  | see the sheet",
                     top + "/Loose | eve | pw3 |  |  | "}));
}

// Folders without items come over as empty nodes; importing the same export
// again into that folder brings nothing new, not "Old (2)".
TEST(ImportSources, BitwardenFoldersWithoutItemsArriveAndAreNotMadeTwice) {
    const std::string json = R"({"encrypted": false,
      "folders": [{"id": "f1", "name": "Bank"}, {"id": "f2", "name": "Bank/Old"},
                  {"id": "f3", "name": "Archive"}, {"id": "f4", "name": "Archive/2019"},
                  {"id": "f5", "name": "Archive/2019"}, {"id": "f6", "name": " "}],
      "items": [{"id": "i1", "folderId": "f1", "type": 1, "name": "Online banking",
                 "login": {"username": "ann", "password": "s3cret"}}]})";
    TKeyvaleTree tree;
    TImportRun first = RunImport(tree, json);
    ASSERT_EQ(first.readError, "");
    const std::string top = "Imported from Bitwarden 2026-12-10";
    const Lines expected{top,
                         top + "/Bank",
                         top + "/Bank/Online banking | ann | s3cret |  |  | ",
                         top + "/Bank/Old (empty)",
                         top + "/Archive",
                         top + "/Archive/2019 (empty)"};
    EXPECT_EQ(Contents(tree), expected);
    EXPECT_TRUE(first.plan.refused.empty());

    TImportOptions again;
    again.folder = std::vector<std::string>{top};
    TImportRun second = RunImport(tree, json, again);
    ASSERT_EQ(second.plan.error, "");
    EXPECT_EQ(second.plan.records, 0u);
    EXPECT_EQ(second.plan.duplicates, 3u); // the login and the two empty folders
    EXPECT_EQ(Contents(tree), expected);
}

TEST(ImportSources, KeePassXCGroupPathBelowItsRootBecomesFolders) {
    const std::string csv =
        "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\",\"Icon\","
        "\"Last Modified\",\"Created\"\n"
        "\"Root\",\"Router\",\"admin\",\"r0uter\",\"http://192.168.1.1\",\"\",\"\",\"0\","
        "\"2024-01-02T03:04:05Z\",\"2023-01-02T03:04:05Z\"\n"
        "\"Root/Email/Work\",\"Office\",\"ann\",\"o\"\"ffice\",\"https://office.example\","
        "\"multi\nline\",\"otpauth://totp/x?secret=ABC\",\"1\",\"\",\"\"\n"
        "\"Root/Email\",\"\",\"\",\"\",\"\",\"\",\"\",\"0\",\"\",\"\"\n";
    TKeyvaleTree tree;
    ASSERT_EQ(RunImport(tree, csv).readError, "");
    const std::string top = "Imported from KeePassXC 2026-12-10";
    EXPECT_EQ(Contents(tree),
              (Lines{top,
                     top + "/Router | admin | r0uter |  | http://192.168.1.1 | Last modified: "
                           "2024-01-02T03:04:05Z\nCreated: 2023-01-02T03:04:05Z",
                     top + "/Email", top + "/Email/Work",
                     top + "/Email/Work/Office | ann | o\"ffice |  | https://office.example | "
                           "multi\nline\n\nTOTP: otpauth://totp/x?secret=ABC",
                     top + "/Email/Imported (empty)"}));
}

TEST(ImportSources, GenericCsvByMapOrByItsHeaders) {
    const std::string csv = "Site,Who,Pass,Group,Extra\n"
                            "https://a.example,ann,pw1,Home,kept\n";
    TKeyvaleTree mapped;
    TColumnMap map;
    ASSERT_EQ(ParseColumnMap("url=Site,login=Who,password=Pass,folder=Group", map), "");
    ASSERT_EQ(RunImport(mapped, csv, {}, TImportFormat::Detect, map).readError, "");
    const std::string top = "Imported from CSV 2026-12-10";
    EXPECT_EQ(Contents(mapped), (Lines{top, top + "/Home",
                                       top + "/Home/a.example | ann | pw1 |  | https://a.example | "
                                             "Extra: kept"}));

    TKeyvaleTree guessed;
    ASSERT_EQ(RunImport(guessed,
                        "Title,User Name,Password,Web Site\nBank,ann,pw,https://b.example\n", {},
                        TImportFormat::GenericCsv)
                  .readError,
              "");
    EXPECT_EQ(Contents(guessed)[1], top + "/Bank | ann | pw |  | https://b.example | ");
}

TEST(ImportSources, FilesThatAreNoneOfThemSayWhatWasExpected) {
    TColumnMap noMap;
    TColumnMap badMap;
    ASSERT_EQ(ParseColumnMap("login=Nope", badMap), "");
    struct Case {
        const char* what;
        std::string text;
        TImportFormat format;
        const TColumnMap* map;
        std::string error;
    };
    const Case cases[] = {
        {"unknown header", "a,b\n1,2\n", TImportFormat::Detect, &noMap,
         "its header is not one Keyvale knows; expected a CSV export of Chrome"},
        {"forced format that does not fit", "a,b\n1,2\n", TImportFormat::Firefox, &noMap,
         "does not read as Firefox's"},
        {"map naming a missing column", "a,b\n1,2\n", TImportFormat::Detect, &badMap,
         "no column \"Nope\""},
        {"generic without login or password", "a,b\n1,2\n", TImportFormat::GenericCsv, &noMap,
         "no column of the file was taken for the login or the password"},
        {"JSON of neither program", R"({"x": 1})", TImportFormat::Detect, &noMap,
         "not a Keyvale export"},
        {"broken JSON", "{\"items\": [", TImportFormat::Detect, &noMap, "no valid JSON"},
    };
    for (const Case& c : cases) {
        TImportData data;
        EXPECT_NE(ReadImportData(c.text, c.format, *c.map, data).find(c.error), std::string::npos)
            << c.what;
    }
    const std::pair<const char*, const char*> maps[] = {
        {"login", "is not FIELD=COLUMN"},
        {"user=Name", "\"user\" is no field"},
        {"login=A,login=B", "named twice"},
    };
    for (const auto& [text, error] : maps) {
        TColumnMap map;
        EXPECT_NE(ParseColumnMap(text, map).find(error), std::string::npos) << text;
    }
}

} // namespace
