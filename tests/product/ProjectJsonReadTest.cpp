// qxhost inspect --json is written by the host's own writer (docs/project-view.md says
// why); a JSON library reads it back: every text exactly as the file holds it, also the
// ones the writer escapes so that they cannot steer a terminal.

#include "../e2e/HostProcess.h"
#include "TestEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

TEST(InspectJson, ALibraryReadsBackEveryTextExactly)
{
    struct Text {
        const char* inFile; // as written in the XML attribute
        const char* held;   // the text the file holds
    };
    const Text texts[] = {
        {"\xc2\x9b" "31m", "\xc2\x9b" "31m"},
        {"gpj\xe2\x80\xae.exe", "gpj\xe2\x80\xae.exe"},
        {"\xe2\x81\xa6x\xe2\x80\xa8y", "\xe2\x81\xa6x\xe2\x80\xa8y"},
        {"ok&#13;&#10;&#9;FAKE", "ok\r\n\tFAKE"},
        {"x\x7fy", "x\x7fy"},
        {"引号&quot;与反斜杠\\", "引号\"与反斜杠\\"},
        {"变电站 220kV Ⅰ类", "变电站 220kV Ⅰ类"},
    };
    for (const Text& text : texts) {
        SCOPED_TRACE(text.held);
        qxtest::TempDir dir;
        const std::string file = dir.file("p.xmd");
        qxtest::WriteFile(file, std::string("<BillProject FormatVersion=\"1\" ItemTpye=\"") + text.inFile +
                                    "\"><CommonPart><ProjectInfo><Item Key=\"" + text.inFile + "\" Value=\"" +
                                    text.inFile + "\"/></ProjectInfo></CommonPart></BillProject>");
        const qxtest::ProcessResult result = qxtest::RunHost(dir.file("user"), {"inspect", file, "--json"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(result.out), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << result.out;
        const QString held = QString::fromUtf8(text.held);
        EXPECT_EQ(document["itemType"].toString(), held);
        const QJsonObject item = document["info"]["items"].toArray().first().toObject();
        EXPECT_EQ(item["key"].toString(), held);
        EXPECT_EQ(item["value"].toString(), held);
        EXPECT_TRUE(document["formatVersion"].isDouble()) << "numbers stay numbers";
    }
}

} // namespace
