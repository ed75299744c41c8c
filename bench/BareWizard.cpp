// The floor of the launch bench: a bare Qt Widgets program that shows a QWizard of one
// page (a title, a subtitle, a few labelled fields) and nothing else: what any program
// pays from its start to a wizard drawn on the screen. It runs until it is ended (the
// bench ends it when its window is drawn, bench/drawn).

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QWizard>
#include <QWizardPage>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWizard wizard;
    auto* page = new QWizardPage;
    page->setTitle(QStringLiteral("新建工程"));
    page->setSubTitle(QStringLiteral("请输入工程的名称和位置。"));
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("工程名称"), new QLineEdit(QStringLiteral("新建工程")));
    form->addRow(QStringLiteral("位置"), new QLineEdit(QStringLiteral("/tmp")));
    auto* stage = new QComboBox;
    stage->addItems({QStringLiteral("招标控制价"), QStringLiteral("投标报价"), QStringLiteral("工程量清单")});
    form->addRow(QStringLiteral("阶段"), stage);
    wizard.addPage(page);
    wizard.setWindowTitle(QStringLiteral("新建工程向导"));
    wizard.show();
    return application.exec();
}
