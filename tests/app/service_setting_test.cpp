// Pointing Vornik at a sharing service: what `vornik --set-service` accepts, what it
// writes into Vornik.conf, and that the environment still overrides the settings.
#include "platform/Preferences.h"
#include "app/ServiceSetting.h"
#include "service/ServiceConfiguration.h"
#include "tests/harness/TestMain.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace {
const QByteArray kPem = "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";

QString writeFile(const QString &name, const QByteArray &content)
{
    const QString path = QDir::tempPath() + QLatin1Char('/') + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

QString confPath()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Vornik/Vornik.conf");
}
} // namespace

class ServiceSettingTest : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        qunsetenv("VORNIK_SERVICE_URL");
        qunsetenv("VORNIK_CA_FILE");
        QFile::remove(confPath());
        Preferences::resetStandard();
    }

    void refusesWhatCannotBeAService_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("caFile");
        QTest::newRow("no scheme") << "localhost:8443" << "";
        QTest::newRow("other scheme") << "ftp://share.example.org/" << "";
        QTest::newRow("no host") << "https://" << "";
        QTest::newRow("credentials") << "https://user:secret@share.example.org/" << "";
        QTest::newRow("query") << "https://share.example.org/?a=1" << "";
        QTest::newRow("missing certificate") << "https://share.example.org/" << "/nonexistent/ca.pem";
        QTest::newRow("folder as certificate") << "https://share.example.org/" << "/";
        QTest::newRow("not a certificate") << "https://share.example.org/" << writeFile("key.txt", "hello\n");
    }
    void refusesWhatCannotBeAService()
    {
        QFETCH(QString, url);
        QFETCH(QString, caFile);
        QString problem;
        QVERIFY(!ServiceSetting::check(url, caFile, &problem));
        QVERIFY(!problem.isEmpty());
    }

    void storesWhatLaterStartsRead()
    {
        const QString pem = writeFile("ca.pem", kPem);
        QVERIFY(QDir::setCurrent(QDir::tempPath()));
        QString problem;
        const auto choice = ServiceSetting::check(QStringLiteral(" https://share.example.org:9443/v "),
                                                  QStringLiteral("ca.pem"), &problem);
        QVERIFY2(choice, qPrintable(problem));
        QCOMPARE(choice->url, QStringLiteral("https://share.example.org:9443/v/"));
        QCOMPARE(choice->caFile, pem);  // absolute, so a start from another folder finds it
        QVERIFY(ServiceSetting::store(*choice));

        // What another process finds in the file.
        const QSettings file(confPath(), QSettings::IniFormat);
        QCOMPARE(file.value("serviceurl").toString(), choice->url);
        QCOMPARE(file.value("servicecafile").toString(), pem);
        QCOMPARE(ServiceConfiguration::serviceBaseURL(), choice->url);
        QCOMPARE(ServiceConfiguration::caFilePath(), pem);

        // The environment still wins over the settings.
        qputenv("VORNIK_SERVICE_URL", "http://127.0.0.1:9/");
        qputenv("VORNIK_CA_FILE", "/etc/other.pem");
        QCOMPARE(ServiceConfiguration::serviceBaseURL(), QStringLiteral("http://127.0.0.1:9/"));
        QCOMPARE(ServiceConfiguration::caFilePath(), QStringLiteral("/etc/other.pem"));
        qunsetenv("VORNIK_SERVICE_URL");
        qunsetenv("VORNIK_CA_FILE");

        // A new server without a certificate forgets the old server's certificate.
        const auto plain = ServiceSetting::check(QStringLiteral("http://localhost:8080"), QString(), &problem);
        QVERIFY(plain && ServiceSetting::store(*plain));
        QCOMPARE(ServiceConfiguration::serviceBaseURL(), QStringLiteral("http://localhost:8080/"));
        QCOMPARE(ServiceConfiguration::caFilePath(), QString());
    }

    void storeReportsAnUnwritableFile()
    {
        // The settings folder is a file: nothing can be written below it.
        const QString blocked = writeFile("blocked", "x");
        qputenv("XDG_CONFIG_HOME", blocked.toLocal8Bit());
        Preferences::resetStandard();
        QString problem;
        const auto choice = ServiceSetting::check(QStringLiteral("https://share.example.org/"), QString(), &problem);
        const bool stored = choice && ServiceSetting::store(*choice);
        qputenv("XDG_CONFIG_HOME", (vtest::TestEnvironment::current()->root() + "/config").toLocal8Bit());
        Preferences::resetStandard();
        QVERIFY(choice);
        QVERIFY(!stored);
    }

    void commandLine()
    {
        const QString vornik = qEnvironmentVariable("VORNIK_BINARY");
        const QString pem = writeFile("ca.pem", kPem);
        QString output;
        QCOMPARE(vtest::run({vornik, "--set-service", "https://share.example.org", "--ca-file", pem}, &output), 0);
        QVERIFY2(output.contains("https://share.example.org/"), qPrintable(output));
        Preferences::resetStandard();
        QCOMPARE(ServiceConfiguration::serviceBaseURL(), QStringLiteral("https://share.example.org/"));
        QCOMPARE(ServiceConfiguration::caFilePath(), pem);

        // Wrong command lines change nothing.
        QCOMPARE(vtest::run({vornik, "--set-service"}), 2);
        QCOMPARE(vtest::run({vornik, "--ca-file", pem}), 2);
        QCOMPARE(vtest::run({vornik, "--set-service", "share.example.org"}), 2);
        QCOMPARE(vtest::run({vornik, "--set-service", "https://other.example.org/", "--ca-file", "/nonexistent"}), 2);
        Preferences::resetStandard();
        QCOMPARE(ServiceConfiguration::serviceBaseURL(), QStringLiteral("https://share.example.org/"));
    }
};

VORNIK_TEST_MAIN(ServiceSettingTest, (vtest::EnvironmentOptions{.x11 = false, .dbus = false}))
#include "service_setting_test.moc"
