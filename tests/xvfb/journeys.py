#!/usr/bin/env python3
"""Journeys of a person through qxhost's windows, on a private X server.

Each journey starts the real qxhost under its own Xvfb, finds the windows by their
titles, types and presses keys with xdotool as a person does (mnemonics, Tab, arrow
keys, Enter, Escape), and checks the files afterwards. A step that does not happen
as a person would see it fails the journey with a screenshot of the screen.

usage: journeys.py --qxhost PATH --source DIR --work DIR JOURNEY
       journeys.py --list
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import Desktop, Failure, XServer, bind_characters, stop  # noqa: E402

BID = "某220kV变电站新建工程（投标报价）.xmd"

DIALOG = "新建工程"
TYPE_PAGE = "新建工程——选择工程类型"
KEY_PAGE = "新建工程——设置工程基本信息"
FINISH_PAGE = "新建工程——完成"
FILE_DIALOG = "导入工程量清单"
PASSWORD = "工程密码"
SAMPLE_BILL = "某220kV变电站新建工程（工程量清单）.xmd"
SUBSTATION = "新建变电清单计价工程"
USER_TEMPLATE = "某220kV变电站新建工程"

# The lists of the substation key information page (template 220) in the order Tab
# reaches them, with the choices of the sample tender control price.
SAMPLE_CHOICES = [
    ("组价方式", "综合单价"),
    ("项目划分", "变电站工程"),
    ("工程性质", "新建"),
    ("地区类型", "Ⅰ类地区"),
    ("电压等级", "220kV"),
    ("工程所在地", "江苏"),
    ("甲供材料计入综合单价", "否"),
    ("计税方式", "增值税—一般计税法"),
    ("海拔高度", "≤2000m"),
]


class Run:
    """One journey's folders, its X server and its qxhost."""

    def __init__(self, args, name):
        self.args = args
        self.name = name
        self.work = os.path.abspath(os.path.join(args.work, name))
        shutil.rmtree(self.work, ignore_errors=True)
        self.home = self.folder("home")
        self.user = self.folder("user")
        # The pictures of docs/ show a folder a person would choose.
        self.projects = self.folder("工程" if args.pictures else "projects")
        self.process = None
        self.step = "start"
        self.server = None
        self.desktop = None
        self.out = self.err = ""

    def folder(self, *parts):
        path = os.path.join(self.work, *parts)
        os.makedirs(path, exist_ok=True)
        return path

    def environment(self):
        runtime = self.folder("runtime")
        os.chmod(runtime, 0o700)
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("QT_", "XDG_", "QX_", "WAYLAND_"))}
        # Nothing of the real user's is read or written: Qt's file dialog keeps its
        # state below the configuration folder.
        env.update(DISPLAY=self.server.display, QT_QPA_PLATFORM="xcb", LANG="C.UTF-8", LC_ALL="C.UTF-8",
                   HOME=self.home, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=self.folder("home", ".config"),
                   XDG_DATA_HOME=self.folder("home", ".local", "share"), XDG_CACHE_HOME=self.folder("home", ".cache"),
                   NO_AT_BRIDGE="1", PATH=self.file_manager() + os.pathsep + os.environ.get("PATH", ""),
                   QX_TEST_OPENED=os.path.join(self.work, "opened"))
        env.update(self.args.env)
        return env

    def file_manager(self):
        """A stand-in for the desktop's file manager: the xdg-open that Qt's desktop services
        call, which writes down what it was asked to open. Answers its folder."""
        folder = self.folder("bin")
        opener = os.path.join(folder, "xdg-open")
        if not os.path.exists(opener):
            with open(opener, "w") as f:
                f.write('#!/bin/sh\nprintf \'%s\\n\' "$@" >> "$QX_TEST_OPENED"\n')
            os.chmod(opener, 0o755)
        return folder

    def opened(self):
        """What the stand-in file manager was asked to open, one item a line."""
        path = os.path.join(self.work, "opened")
        return open(path).read().split() if os.path.exists(path) else []

    def qxhost(self, *words, env=None):
        """Starts qxhost with the journey's user folder; it runs while the journey drives it."""
        self.out_path = os.path.join(self.work, "qxhost.out")
        self.err_path = os.path.join(self.work, "qxhost.err")
        with open(self.out_path, "w") as out, open(self.err_path, "w") as err:
            self.process = subprocess.Popen([self.args.qxhost, "--user", self.user, *words],
                                            env=dict(self.environment(), **(env or {})), cwd=self.work,
                                            stdin=subprocess.DEVNULL, stdout=out, stderr=err)

    def ended(self, timeout=60):
        """qxhost's exit code once it has ended, with its output read."""
        try:
            code = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure("qxhost did not end within %d s" % timeout)
        with open(self.out_path) as out, open(self.err_path) as err:
            self.out, self.err = out.read(), err.read()
        return code

    def headless(self, *words):
        """qxhost without windows (the scripted way), in a user folder of its own."""
        user = self.folder("headless-user")
        result = subprocess.run([self.args.qxhost, "--user", user, *words], capture_output=True, text=True,
                                env=dict(self.environment(), QT_QPA_PLATFORM="offscreen", DISPLAY=""))
        if result.returncode != 0:
            raise Failure("headless qxhost %s failed: %s" % (" ".join(words), result.stderr.strip()))
        return result.stdout.strip()

    def inspect(self, path):
        result = subprocess.run([self.args.qxhost, "--user", self.folder("headless-user"), "inspect", path, "--json"],
                                capture_output=True, text=True, env=dict(self.environment(), QT_QPA_PLATFORM="offscreen"))
        if result.returncode != 0:
            raise Failure("qxhost inspect %s failed: %s" % (path, result.stderr.strip()))
        report = json.loads(result.stdout)
        report.pop("file", None)
        return report

    def at(self, step):
        self.step = step

    def picture(self, name, window="root"):
        if self.args.pictures:
            time.sleep(0.3)
            self.desktop.screenshot(os.path.join(self.args.pictures, name), window)

    def __enter__(self):
        self.server = XServer().__enter__()
        self.desktop = Desktop(self.server.display)
        # Every character this file types, and those of the folders typed.
        bind_characters(self.server.display, open(__file__, encoding="utf-8").read() + self.work + self.args.source)
        return self

    def __exit__(self, kind, value, trace):
        if kind is not None and self.desktop:
            shot = os.path.join(self.work, "failure.png")
            try:
                self.desktop.screenshot(shot)
                value.args = (value.args[0] if value.args else "") + "\n  screen at the failure: " + shot,
            except Exception:
                pass
        stop(self.process)
        self.server.__exit__(None, None, None)

    def told(self):
        """The lines of the message after Finish, as the log keeps them."""
        log = os.path.join(self.user, "log", "qxhost.log")
        mark = "新建工程的消息："
        lines = open(log, encoding="utf-8").read().splitlines() if os.path.exists(log) else []
        return [line[line.index(mark) + len(mark):] for line in lines if mark in line]

    def temp_left(self):
        temp = os.path.join(self.user, "temp")
        return sorted(os.listdir(temp)) if os.path.isdir(temp) else []


def expect(condition, message):
    if not condition:
        raise Failure(message)


def choose_entry(run, title):
    """In the new-project dialog: the entry list, then the entry found by its title."""
    run.desktop.key("alt+t")
    run.desktop.type(title)


def fill_dialog(run, entry, name, folder):
    d = run.desktop
    choose_entry(run, entry)
    d.key("alt+m")
    d.replace_text(name)
    d.key("alt+l")
    d.replace_text(folder)


def pick_lists(run, choices):
    """On a key information page whose first list has the keyboard: each list in Tab
    order picked from its drop-down."""
    for i, (label, value) in enumerate(choices):
        run.at("the list %s: %s" % (label, value))
        if i:
            run.desktop.key("Tab")
        run.desktop.pick(value)


# A mnemonic presses its button after a short animation: the key pressed next may come
# before the click. Keys whose effect is a new window or title are waited for; where
# the next page shows no new title, Enter presses the default button at once.
def finish_and_confirm(run, besides, picture=None):
    """Finish on the finish page (Enter: Finish is its default button), then the message
    that says where the project went."""
    d = run.desktop
    run.at("Finish")
    d.key("Return")
    run.at("the message after Finish")
    message = d.wait_window(DIALOG, besides=besides)
    if picture:
        run.picture(picture, message)
    d.key("Return")
    code = run.ended()
    expect(code == 0, "qxhost ended with %d: %s" % (code, run.err))
    return run.out.strip()


def same_as_headless(run, created, wizard, name, stage, choices=(), more=()):
    """The project made in the window is the one qxhost new makes headless of the same
    choices (qxhost inspect --json, without the file's name)."""
    run.at("the same project made headless")
    sets = [word for label, value in choices for word in ("--set", "%s=%s" % (label, value))]
    headless = run.headless("new", "--wizard", wizard, "--name", name, "--dir", run.folder("headless"),
                            "--stage", stage, *sets, *more)
    expect(run.inspect(created) == run.inspect(headless), "the window made another project than qxhost new")


def control_price_to_key_page(run, entry, name, picture=None):
    """The dialog filled and its wizard started, 新建招标控制价 chosen on the type page and
    Next: the key information page has the keyboard. Answers the dialog and the wizard."""
    d = run.desktop
    run.qxhost("new", "--gui")
    run.at("the new-project dialog")
    dialog = d.wait_window(DIALOG)
    fill_dialog(run, entry, name, run.projects)
    if picture:
        run.picture(picture, dialog)
    d.key("Return")
    run.at("the type page")
    wizard = d.wait_window(TYPE_PAGE)
    d.key("Down")  # 新建工程量清单 -> 新建招标控制价
    if picture:
        run.picture("wizard-type.png", wizard)
    d.key("alt+n")
    run.at("the key information page")
    d.wait_window(KEY_PAGE)
    return dialog, wizard


def sample_control_price(run):
    """The sample tender control price, from the dialog to the file, the same file as
    the headless qxhost new makes."""
    d = run.desktop
    name = "某220kV变电站新建工程（招标控制价）"
    dialog, wizard = control_price_to_key_page(run, SUBSTATION, name, picture="new-project-dialog.png")
    pick_lists(run, SAMPLE_CHOICES)
    run.picture("wizard-key-info-220.png", wizard)
    d.key("Return")  # Next, the default button
    run.picture("wizard-finish.png", wizard)
    created = finish_and_confirm(run, besides=(dialog,), picture="new-project-created.png")
    target = os.path.join(run.projects, name + ".xmd")
    expect(created == target, "qxhost printed %r, not %r" % (created, target))
    expect(run.temp_left() == [], "left in the temp folder: %s" % run.temp_left())
    same_as_headless(run, created, "qd.newwizard.tb", name, "招标控制价", SAMPLE_CHOICES)


def existing_name(run):
    """A name whose project file exists: the question box; No keeps the file byte for byte
    and returns to the dialog, Yes replaces it."""
    d = run.desktop
    existing = os.path.join(run.projects, "旧站.xmd")
    with open(existing, "wb") as f:
        f.write(b"the user's own project")
    run.qxhost("new", "--gui")
    run.at("the new-project dialog")
    dialog = d.wait_window(DIALOG)
    fill_dialog(run, USER_TEMPLATE, "旧站", run.projects)
    d.key("Return")
    run.at("the question whether to replace")
    question = d.wait_window(DIALOG, besides=(dialog,))
    run.picture("new-project-replace.png", question)
    # Enter takes the default answer, No: Enter, Enter never replaces a project.
    d.key("Return")
    run.at("back at the dialog after Enter, the default No")
    d.closed(question, dialog)
    expect(open(existing, "rb").read() == b"the user's own project", "Enter at the question changed the existing file")
    d.key("Return")
    question = d.wait_window(DIALOG, besides=(dialog,))
    d.key("alt+y")
    run.at("the message after Yes (the user template has no pages)")
    message = d.wait_window(DIALOG, besides=(dialog, question))
    d.key("Return")
    code = run.ended()
    expect(code == 0, "qxhost ended with %d: %s" % (code, run.err))
    expect(run.out.strip() == existing, "qxhost printed %r" % run.out)
    info = {item["key"]: item["value"] for item in run.inspect(existing)["info"]["items"]}
    expect(info.get("工程名称") == "旧站", "Yes did not replace the file with the new project: %s" % info)


def open_folder(run, folder):
    """In the file dialog, whose name field has the keyboard: the folder by its path."""
    run.desktop.type(folder)
    time.sleep(0.2)
    run.desktop.key("Return")
    time.sleep(0.3)


def browse_to(run, path):
    """In the file dialog, whose name field has the keyboard: the file by its path."""
    run.desktop.type(path)
    time.sleep(0.2)
    run.desktop.key("Return")


def import_on_type_page(run, wizard, bill):
    """On the type page, its chosen radio having the keyboard: 导入工程量清单新建招标控制价,
    Browse, and the bill picked."""
    d = run.desktop
    d.key("Down", "Right", "alt+b")
    files = d.wait_window(FILE_DIALOG)
    browse_to(run, bill)
    d.closed(files, wizard)


def import_stage(run):
    """An import stage: Browse opens the Chinese file dialog, the person picks the shipped
    sample bill of quantities, Next shows its values (the imported ones fixed), Finish
    creates the imported project, the same as qxhost new --import makes."""
    d = run.desktop
    bills = run.folder("bills")
    bill = os.path.join(bills, SAMPLE_BILL)
    shutil.copyfile(os.path.join(run.args.source, "examples", SAMPLE_BILL), bill)
    # The file dialog lists its time: one fixed time keeps its picture the same.
    os.utime(bill, (1709775000, 1709775000))
    name = "导入清单的招标控制价"
    run.qxhost("new", "--gui")
    dialog = d.wait_window(DIALOG)
    fill_dialog(run, SUBSTATION, name, run.projects)
    d.key("Return")
    run.at("the type page")
    wizard = d.wait_window(TYPE_PAGE)
    d.key("Down", "Right")  # 新建招标控制价, then 导入工程量清单新建招标控制价
    run.at("Browse")
    d.key("alt+b")
    files = d.wait_window(FILE_DIALOG)
    run.at("the folder of the bill in the file dialog")
    open_folder(run, bills)
    run.picture("file-dialog.png", files)
    # Qt's own words in the file dialog: the folder its context menu makes is named in
    # the dialog's language (新建文件夹 with Qt's translations, else New Folder).
    run.at("a new folder from the file dialog's own menu, named in Chinese")
    d.key("shift+Tab", "Menu")
    d.wait("the folder list's menu", lambda: len(d.xdotool("search", "--onlyvisible", "--name", "^$",
                                                           check=False).split()) > 0, 5)
    d.key("n")
    d.wait("the new folder", lambda: os.listdir(bills) != [SAMPLE_BILL], 10)
    expect(sorted(os.listdir(bills)) == sorted(["新建文件夹", SAMPLE_BILL]),
           "the file dialog made %s, not 新建文件夹" % os.listdir(bills))
    run.at("the bill picked by its path")
    d.key("alt+n")
    browse_to(run, bill)
    d.closed(files, wizard)
    run.picture("wizard-import.png", wizard)
    run.at("the import field: the path as Linux writes it")
    d.click(wizard, 200, 259)
    shown = d.copied()
    expect(shown == bill, "the import field shows %r, not %r" % (shown, bill))
    d.key("alt+n")
    run.at("the key information page with the imported values")
    d.wait_window(KEY_PAGE)
    # Only the lists the import leaves open take the keyboard: 工程性质, 工程所在地,
    # 甲供材料计入综合单价 and 海拔高度; the nature and the location came from the bill.
    d.key("Tab", "Tab")
    d.pick("否")
    d.key("Tab")
    d.pick("≤2000m")
    run.picture("wizard-import-key-info.png", wizard)
    d.key("Return")
    created = finish_and_confirm(run, besides=(dialog,))
    expect(run.temp_left() == [], "left in the temp folder: %s" % run.temp_left())
    expect(open(bill, "rb").read() == open(os.path.join(run.args.source, "examples", SAMPLE_BILL), "rb").read(),
           "the imported bill was changed")
    same_as_headless(run, created, "qd.newwizard.tb", name, "工程量清单导招标",
                     [("甲供材料计入综合单价", "否"), ("海拔高度", "≤2000m")], ["--import", bill])


def import_back_next(run):
    """During an import the person changes the location on the key information page
    (江苏, the bill's, to 浙江), goes back to the type page and on again: the page keeps
    浙江, and so does the project."""
    d = run.desktop
    bill = os.path.join(run.folder("bills"), SAMPLE_BILL)
    shutil.copyfile(os.path.join(run.args.source, "examples", SAMPLE_BILL), bill)
    name = "改了所在地的招标控制价"
    run.qxhost("new", "--gui")
    dialog = d.wait_window(DIALOG)
    fill_dialog(run, SUBSTATION, name, run.projects)
    d.key("Return")
    run.at("the type page")
    wizard = d.wait_window(TYPE_PAGE)
    import_on_type_page(run, wizard, bill)
    d.key("alt+n")
    run.at("the key information page with the imported values")
    d.wait_window(KEY_PAGE)
    # The open lists in Tab order: 工程性质, 工程所在地 (the bill's 江苏), 甲供材料计入综合单价,
    # 海拔高度.
    d.key("Tab")
    d.pick("浙江")
    d.key("Tab")
    d.pick("否")
    d.key("Tab")
    d.pick("≤2000m")
    run.at("Back to the type page and Next again")
    d.key("alt+b")
    d.wait("the type page again", lambda: d.title(wizard) == TYPE_PAGE, 10)
    d.key("alt+n")
    d.wait("the key information page again", lambda: d.title(wizard) == KEY_PAGE, 10)
    d.key("Return")
    created = finish_and_confirm(run, besides=(dialog,))
    info = {item["key"]: item["value"] for item in run.inspect(created)["info"]["items"]}
    expect(info.get("工程所在地") == "浙江", "Back and Next undid the person's location: %s" % info.get("工程所在地"))
    expect(info.get("工程量清单转换") == "是", "the project is not the imported bill's")
    # The message after Finish: every choice by the page's name, and the bill it came from.
    told = run.told()
    for line in ["项目划分：变电站工程", "工程性质：新建", "工程所在地：浙江", "计税方式：增值税—一般计税法",
                 "海拔高度：≤2000m", "甲供材料计入综合单价：否",
                 "由工程量清单新建：“某220kV变电站新建工程（工程量清单）”（清单项目 27 项）"]:
        expect(line in told, "the message after Finish did not say %s: %s" % (line, told))


# The substation page's lists in Tab order for a station on a plateau (西藏, a Ⅲ类地区
# location): the plain band a new user starts with is taken back there.
PLATEAU_CHOICES = [
    ("组价方式", "综合单价"),
    ("项目划分", "变电站工程"),
    ("工程性质", "新建"),
    ("地区类型", "Ⅲ类地区"),
    ("电压等级", "220kV"),
    ("工程所在地", "西藏"),
]


def named_missing_list(run):
    """A station on a plateau: the altitude is the person's own choice, so Next says which
    list is left, the keyboard is in it when the message is closed, and the band picked
    there goes into the project."""
    d = run.desktop
    name = "高原上的招标控制价"
    dialog, wizard = control_price_to_key_page(run, SUBSTATION, name)
    pick_lists(run, PLATEAU_CHOICES)
    run.at("Next with the altitude taken back")
    d.key("Return")
    refusal = d.wait_window(DIALOG, besides=(dialog,))
    run.picture("wizard-incomplete.png", refusal)
    d.key("Return")
    d.closed(refusal, wizard)
    run.at("the band picked where the keyboard is")
    d.pick("3000–3500m")
    d.key("Return")
    run.at("the finish page")
    d.wait("the finish page", lambda: d.title(wizard) == FINISH_PAGE, 10)
    expect(d.windows(DIALOG) == [dialog], "the page refused again: the keyboard was not in the list it named")
    created = finish_and_confirm(run, besides=(dialog,))
    same_as_headless(run, created, "qd.newwizard.tb", name, "招标控制价", PLATEAU_CHOICES + [("海拔高度", "3000–3500m")])


# The generation entry's key information page (template 224) in Tab order; the capacity
# is the units' and takes no keyboard.
PLANT_CHOICES = [
    ("组价方式", "综合单价"),
    ("电厂类型", "燃煤发电工程"),
    ("本期单台容量", "350"),
    ("本期台数", "2"),
    ("冷却方式", "直接空冷"),
    ("工程性质", "新建"),
    ("地区类型", "Ⅰ类地区"),
    ("海拔高度", "≤2000m"),
    ("工程所在地", "江苏"),
    ("甲供材料计入综合单价", "否"),
    ("计税方式", "增值税—一般计税法"),
]


def generation_plant(run):
    """A coal-fired plant of two 350 MW units through the generation entry's own page: the
    message after Finish says what was chosen by the page's names, with units, and the
    project is the one qxhost new makes headless."""
    d = run.desktop
    name = "某2×350MW燃煤电厂"
    dialog, wizard = control_price_to_key_page(run, "新建发电清单计价工程", name)
    pick_lists(run, PLANT_CHOICES)
    run.picture("wizard-key-info-224.png", wizard)
    d.key("Return")
    created = finish_and_confirm(run, besides=(dialog,))
    told = run.told()
    for line in ["电厂类型：燃煤发电工程", "本期单台容量：350 MW", "本期台数：2 台", "本期容量：700 MW",
                 "冷却方式：直接空冷", "工程性质：新建", "海拔高度：≤2000m", "甲供材料计入综合单价：否"]:
        expect(line in told, "the message after Finish did not say %s: %s" % (line, told))
    same_as_headless(run, created, "qd.newwizard.fd", name, "招标控制价", PLANT_CHOICES)


def password_bill(run):
    """A bill of quantities with a password: the password dialog; a wrong password shows
    the message and keeps the dialog, the right one goes on."""
    d = run.desktop
    bill = os.path.join(run.folder("bills"), "有密码的清单.xmd")
    shutil.copyfile(os.path.join(run.args.source, "examples", SAMPLE_BILL), bill)
    subprocess.run([run.args.qxhost, "--user", run.folder("headless-user"), "project", "password", bill,
                    "--project", "口令123"], check=True, capture_output=True, env=run.environment())
    run.qxhost("new", "--gui")
    run.at("the new-project dialog")
    dialog = d.wait_window(DIALOG)
    fill_dialog(run, SUBSTATION, "导入有密码的清单", run.projects)
    d.key("Return")
    run.at("Browse on the type page")
    wizard = d.wait_window(TYPE_PAGE)
    import_on_type_page(run, wizard, bill)
    d.key("alt+n")
    run.at("the password dialog")
    password = d.wait_window(PASSWORD)
    run.picture("password-dialog.png", password)
    d.type("不对")
    d.key("Return")
    run.at("the message for a wrong password")
    wrong = d.wait_window(PASSWORD, besides=(password,))
    run.picture("password-wrong.png", wrong)
    d.key("Return")
    run.at("the password dialog kept open")
    d.closed(wrong, password)
    d.replace_text("口令123")
    d.key("Return")
    run.at("the key information page after the right password")
    d.closed(password, wizard)
    d.wait_window(KEY_PAGE)
    run.at("Cancel")
    d.key("Escape")
    d.closed(wizard, dialog)
    d.key("Escape")
    code = run.ended()
    expect(code == 1 and "已取消" in run.err, "Cancel ended qxhost with %d: %s" % (code, run.err))
    expect(os.listdir(run.projects) == [], "files were written: %s" % os.listdir(run.projects))
    expect(run.temp_left() == [], "left in the temp folder: %s" % run.temp_left())


# The line entry's key information page (template 334) in Tab order.
LINE_CHOICES = [
    ("组价方式", "综合单价"),
    ("项目划分", "架空输电线路工程"),
    ("电压等级", "220kV"),
    ("地区类型", "Ⅱ类地区"),
    ("甲供材料计入综合单价", "是"),
    ("工程所在地", "山东"),
    ("计税方式", "增值税—简易计税法"),
]


def new_user(run):
    """A brand-new user: nothing remembered, the key information page's lists start on the
    product's choices (none empty), so Next and Finish make a project at once, the one
    qxhost new makes of the same first items."""
    d = run.desktop
    name = "新用户的线路工程"
    dialog, wizard = control_price_to_key_page(run, "新建线路清单计价工程", name)
    run.picture("wizard-key-info-334.png", wizard)
    run.at("Next on the lists as they start")
    d.key("Return")
    d.wait("the finish page", lambda: d.title(wizard) == FINISH_PAGE, 10)
    expect(d.windows(DIALOG) == [dialog], "the page refused the lists a new user starts with")
    created = finish_and_confirm(run, besides=(dialog,))
    same_as_headless(run, created, "qd.newwizard.xl", name, "招标控制价")


# The high-altitude line entry's key information page (template 219) in Tab order.
ALTITUDE_CHOICES = [
    ("组价方式", "综合单价"),
    ("项目划分", "架空输电线路工程"),
    ("电压等级", "500kV"),
    ("工程所在地", "青海"),
    ("海拔高度", "3000–3500m"),
    ("甲供材料计入综合单价", "否"),
    ("计税方式", "增值税—一般计税法"),
]


def high_altitude_line(run):
    """The third key information page: a high-altitude line with its altitude band, to
    the same project as the headless qxhost new makes."""
    d = run.desktop
    name = "某500kV高海拔线路工程"
    dialog, wizard = control_price_to_key_page(run, "新建高海拔线路清单计价工程", name)
    pick_lists(run, ALTITUDE_CHOICES)
    run.picture("wizard-key-info-219.png", wizard)
    d.key("Return")
    created = finish_and_confirm(run, besides=(dialog,))
    same_as_headless(run, created, "qd.newwizard.xl.gy", name, "招标控制价", ALTITUDE_CHOICES)


def cancel_everywhere(run):
    """Cancel on each page and on the dialog: no file is written, nothing is left in the
    temp folder."""
    d = run.desktop
    bill = os.path.join(run.folder("bills"), SAMPLE_BILL)
    shutil.copyfile(os.path.join(run.args.source, "examples", SAMPLE_BILL), bill)
    run.qxhost("new", "--gui")
    dialog = d.wait_window(DIALOG)
    fill_dialog(run, SUBSTATION, "取消的工程", run.projects)

    def back_at_dialog(wizard):
        d.closed(wizard, dialog)

    run.at("Cancel on the type page")
    d.key("Return")
    wizard = d.wait_window(TYPE_PAGE)
    d.key("Escape")
    back_at_dialog(wizard)
    run.at("Cancel on the key information page, after an import check")
    d.key("Return")
    wizard = d.wait_window(TYPE_PAGE)
    import_on_type_page(run, wizard, bill)
    d.key("alt+n")
    d.wait_window(KEY_PAGE)
    d.key("Escape")
    back_at_dialog(wizard)
    run.at("Cancel on the finish page")
    d.key("Return")
    wizard = d.wait_window(TYPE_PAGE)
    d.key("Down", "alt+n")
    d.wait_window(KEY_PAGE)
    pick_lists(run, SAMPLE_CHOICES)
    d.key("Return")
    time.sleep(0.3)
    d.key("Escape")
    back_at_dialog(wizard)
    run.at("Cancel on the dialog")
    d.key("Escape")
    code = run.ended()
    expect(code == 1 and "已取消，未新建工程" in run.err, "Cancel ended qxhost with %d: %s" % (code, run.err))
    expect(os.listdir(run.projects) == [], "files were written: %s" % os.listdir(run.projects))
    expect(run.temp_left() == [], "left in the temp folder: %s" % run.temp_left())
    share = os.path.join(run.user, "ShareData")
    left = os.listdir(share) if os.path.isdir(share) else []
    expect(left == [], "left in the share data folder: %s" % left)


def remembered(run):
    """The dialog remembers the entry and the folder of the last project across runs; a
    headless qxhost new with another entry and without --dir leaves both as they were."""
    d = run.desktop
    folder = run.folder("我的工程")
    run.qxhost("new", "--gui")
    run.at("the first run: a user template into a folder of the person's")
    dialog = d.wait_window(DIALOG)
    choose_entry(run, USER_TEMPLATE)
    d.key("alt+l")
    d.replace_text(folder)
    d.key("Return")
    message = d.wait_window(DIALOG, besides=(dialog,))
    d.key("Return")
    expect(run.ended() == 0, "the first project failed: %s" % run.err)
    expect(run.out.strip() == os.path.join(folder, "新建工程.xmd"), "the first project went to %r" % run.out)

    run.at("a headless qxhost new with another entry and no folder named")
    subprocess.run([run.args.qxhost, "--user", run.user, "new", "--wizard", "qd.newwizard.tb", "--name", "脚本",
                    "--stage", "招标控制价"], check=True, capture_output=True,
                   env=dict(run.environment(), QT_QPA_PLATFORM="offscreen", DISPLAY=""))

    run.at("the second run, straight to 完成")
    run.qxhost("new", "--gui")
    dialog = d.wait_window(DIALOG)
    run.picture("new-project-dialog-user-template.png", dialog)
    d.key("Return")
    d.wait_window(DIALOG, besides=(dialog,))
    d.key("Return")
    expect(run.ended() == 0, "the second project failed: %s" % run.err)
    expect(run.out.strip() == os.path.join(folder, "新建工程（2）.xmd"),
           "the second run did not start with the remembered entry and folder: %r" % run.out)

    run.at("the user template's wizard in a window of its own")
    listed = subprocess.run([run.args.qxhost, "--user", run.user, "wizards"], capture_output=True, text=True,
                            env=dict(run.environment(), QT_QPA_PLATFORM="offscreen", DISPLAY="")).stdout
    entry = [line.split("\t")[0] for line in listed.splitlines() if "\t" + USER_TEMPLATE + "\t" in line]
    expect(len(entry) == 1, "qxhost wizards lists the user template %d times" % len(entry))
    run.qxhost("new", "--wizard", entry[0], "--name", "城东站", "--dir", folder, "--gui")
    wizard = d.wait_window(DIALOG)
    run.picture("wizard-user-template.png", wizard)
    d.key("Return")
    d.wait_window(DIALOG, besides=(wizard,))
    d.key("Return")
    expect(run.ended() == 0, "the user template's wizard failed: %s" % run.err)
    expect(os.path.isfile(os.path.join(folder, "城东站.xmd")), "the user template's wizard made no file")


def decision_table(run):
    """Whether a person answers the message boxes, in the real program: a display or none
    x the platform plug-in asked for x the script switch QX_NONINTERACTIVE. A creation
    that fails shows its message in a box that waits, or prints it and goes on."""
    d = run.desktop
    request = os.path.join(run.work, "request.xml")
    with open(request, "w") as f:
        f.write("<NewProjectInfo/>")
    rows = []
    for display in (True, False):
        for platform in ("", "xcb", "offscreen", "minimal"):
            for switch in (False, True):
                if not display and platform == "minimal":
                    continue
                rows.append((display, platform, switch, display and platform in ("", "xcb") and not switch))
    for display, platform, switch, person in rows:
        name = "display=%s QT_QPA_PLATFORM=%s QX_NONINTERACTIVE=%s" % (
            "yes" if display else "no", platform or "(unset)", "1" if switch else "(unset)")
        run.at(name)
        env = {"QT_QPA_PLATFORM": platform, "DISPLAY": run.server.display if display else "",
               "QX_NONINTERACTIVE": "1" if switch else ""}
        run.qxhost("create", request, "--progress", env=env)
        if person:
            d.wait_window(DIALOG, timeout=20)
            d.key("Return")
        code = run.ended(timeout=30)
        expect(code == 1, "%s: qxhost ended with %d: %s" % (name, code, run.err))
        printed = "新建工程: 工程模板不存在！" in run.err
        expect(printed != person, "%s: the message was %s" % (name, "printed, not shown" if printed else "not printed"))
        if not person:
            expect(not d.windows(DIALOG), "%s: a window was left open" % name)


def search_and_open_folder(run):
    """The search field has the keyboard when the dialog opens: three letters of pinyin
    initials (fdq: 发电清单) leave one entry, Enter starts it; the generation page starts on
    the product's choices; the finish page, titled as such, shows the project's path as
    Linux writes it; the message after Finish opens the folder in the desktop's file
    manager (a stand-in here, which notes what it was asked)."""
    d = run.desktop
    run.qxhost("new", "--gui")
    run.at("the new-project dialog")
    dialog = d.wait_window(DIALOG)
    d.type("fdq")
    run.picture("new-project-search.png", dialog)
    d.key("Return")
    run.at("the generation entry's type page")
    wizard = d.wait_window(TYPE_PAGE)
    d.key("Down", "alt+n")
    d.wait_window(KEY_PAGE)
    d.key("Return")
    run.at("the finish page")
    d.wait("the finish page", lambda: d.title(wizard) == FINISH_PAGE, 10)
    summary = d.copied()
    expect("工程文件：/" in summary and "\\" not in summary, "the finish page shows %r" % summary)
    run.at("Finish and the message")
    d.key("Return")
    message = d.wait_window(DIALOG, besides=(dialog,))
    d.key("alt+o")
    d.wait("the file manager", lambda: run.opened(), 10)
    if run.args.pictures:
        d.key("alt+d")
        run.picture("new-project-created-details.png", message)
    d.key("Return")
    code = run.ended()
    expect(code == 0, "qxhost ended with %d: %s" % (code, run.err))
    created = run.out.strip()
    expect("工程文件：" + created in summary, "the finish page said %r, the project is %s" % (summary, created))
    expect(run.opened() == ["file://" + os.path.dirname(created)],
           "the file manager was asked for %s, not the project's folder" % run.opened())
    info = {item["key"]: item["value"] for item in run.inspect(created)["info"]["items"]}
    expect(info.get("专业类型") == "发电" and info.get("项目类型") == "燃煤发电工程", "not the plant entry's: %s" % info)


def save_as_template(run):
    """A project saved as a user template from the dialog's 用户模板 menu: the project chosen
    in the file dialog, the template named, the new entry chosen at once, and 完成 makes a
    project from it."""
    d = run.desktop
    bid = os.path.join(run.folder("bills"), BID)
    shutil.copyfile(os.path.join(run.args.source, "examples", BID), bid)
    run.qxhost("new", "--gui")
    dialog = d.wait_window(DIALOG)
    run.at("the user-template menu")
    d.key("alt+u")
    time.sleep(0.3)
    d.key("s")
    files = d.wait_window("选择要存为用户工程模板的工程")
    browse_to(run, bid)
    run.at("the template's name")
    named = d.wait_window("存为用户工程模板")
    d.replace_text("城东投标样板")
    d.key("Return")
    d.closed(named, dialog)
    template = os.path.join(run.user, "Template", "用户模板", "工程模板", "城东投标样板.xmd")
    expect(os.path.isfile(template), "no template was saved: %s" % os.listdir(os.path.dirname(template)))
    run.picture("new-project-dialog-saved-template.png", dialog)
    run.at("完成 with the new template chosen")
    d.key("Return")
    d.wait_window(DIALOG, besides=(dialog, files, named))
    d.key("Return")
    code = run.ended()
    expect(code == 0, "qxhost ended with %d: %s" % (code, run.err))
    info = {item["key"]: item["value"] for item in run.inspect(run.out.strip())["info"]["items"]}
    expect(info.get("工程类型") == "投标报价" and info.get("工程名称") == "新建工程",
           "the project is not the saved template's: %s" % info)


def recent_entries(run):
    """Two projects made from two entries: the next time the dialog lists both under
    最近使用, the last one first and chosen, and the one before it one key below."""
    d = run.desktop
    subprocess.run([run.args.qxhost, "--user", run.user, "template", "save",
                    os.path.join(run.args.source, "examples", BID), "--name", "投标样板"],
                   check=True, capture_output=True, env=dict(run.environment(), QT_QPA_PLATFORM="offscreen"))
    for query in ("tbyb", "220kvbdz"):
        run.at("a project from the entry %s finds" % query)
        run.qxhost("new", "--gui")
        dialog = d.wait_window(DIALOG)
        d.type(query)
        d.key("Return")
        d.wait_window(DIALOG, besides=(dialog,))
        d.key("Return")
        expect(run.ended() == 0, "the project failed: %s" % run.err)
    run.at("the dialog again: 最近使用")
    run.qxhost("new", "--gui")
    dialog = d.wait_window(DIALOG)
    run.picture("new-project-dialog-recent.png", dialog)
    d.key("alt+t", "Home", "Down", "Return")
    d.wait_window(DIALOG, besides=(dialog,))
    d.key("Return")
    expect(run.ended() == 0, "the third project failed: %s" % run.err)
    info = {item["key"]: item["value"] for item in run.inspect(run.out.strip())["info"]["items"]}
    expect(info.get("工程类型") == "投标报价", "the second of 最近使用 was not the first project's entry: %s" % info)
    config = open(os.path.join(run.user, "config", "userconfig.xml"), encoding="utf-8").read()
    expect("\\" not in config, "the configuration holds paths in the host's form:\n" + config)


class Skipped(Exception):
    """The machine cannot give what the journey needs (said why)."""


def read_only_folder(run):
    """A folder nothing can be made in, even by root: a read-only tmpfs (root), or a
    folder without write permission (anyone else). Answers the folder and how to undo it."""
    folder = run.folder("只读")
    if os.geteuid() == 0:
        result = subprocess.run(["mount", "-t", "tmpfs", "-o", "ro,size=1m", "qxtest", folder], capture_output=True)
        if result.returncode != 0:
            raise Skipped("root cannot mount a read-only tmpfs here: %s" % result.stderr.decode().strip())
        return folder, lambda: subprocess.run(["umount", "-l", folder])
    os.chmod(folder, 0o555)
    return folder, lambda: os.chmod(folder, 0o755)


def unwritable_folder(run):
    """A folder where nothing can be made is refused in the dialog, before the wizard
    opens, saying why; a missing one is offered to be made, and Yes makes it and opens
    the wizard."""
    d = run.desktop
    folder, undo = read_only_folder(run)
    try:
        run.qxhost("new", "--gui")
        run.at("the new-project dialog")
        dialog = d.wait_window(DIALOG)
        fill_dialog(run, SUBSTATION, "站", folder)
        d.key("Return")
        run.at("the refusal of the read-only folder")
        refusal = d.wait_window(DIALOG, besides=(dialog,))
        expect(not d.windows(TYPE_PAGE), "the wizard opened for a folder nothing can be made in")
        d.key("Return")
        run.at("back at the dialog")
        d.closed(refusal, dialog)
        expect(os.listdir(folder) == [], "something was made in the read-only folder: %s" % os.listdir(folder))

        missing = os.path.join(run.projects, "新的文件夹")
        run.at("a folder that is not there")
        d.key("alt+l")
        d.replace_text(missing)
        d.key("Return")
        question = d.wait_window(DIALOG, besides=(dialog,))
        d.key("alt+y")
        run.at("the wizard, the folder made")
        wizard = d.wait_window(TYPE_PAGE)
        expect(os.path.isdir(missing), "Yes did not make the folder")
        d.key("Escape")
        d.closed(wizard, dialog)
        d.key("Escape")
        code = run.ended()
        expect(code == 1 and "已取消，未新建工程" in run.err, "Cancel ended qxhost with %d: %s" % (code, run.err))
        expect("无法覆盖" not in run.err, "the in-use sentence for a read-only folder: %s" % run.err)
    finally:
        undo()


JOURNEYS = {
    "sample-control-price": sample_control_price,
    "existing-name": existing_name,
    "import-stage": import_stage,
    "import-back-next": import_back_next,
    "named-missing-list": named_missing_list,
    "generation-plant": generation_plant,
    "password-bill": password_bill,
    "new-user": new_user,
    "high-altitude-line": high_altitude_line,
    "cancel-everywhere": cancel_everywhere,
    "remembered": remembered,
    "decision-table": decision_table,
    "unwritable-folder": unwritable_folder,
    "search-and-open-folder": search_and_open_folder,
    "save-as-template": save_as_template,
    "recent-entries": recent_entries,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qxhost")
    parser.add_argument("--source")
    parser.add_argument("--work")
    parser.add_argument("--pictures", help="save the pictures of docs/ into this folder")
    parser.add_argument("--env", action="append", default=[], help="NAME=VALUE for qxhost")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("journeys", nargs="*")
    args = parser.parse_args()
    if args.list:
        print("\n".join(JOURNEYS))
        return 0
    args.env = dict(item.split("=", 1) for item in args.env)
    args.qxhost = os.path.abspath(args.qxhost or "")
    args.source = os.path.abspath(args.source or ".")
    failed = 0
    for name in args.journeys or list(JOURNEYS):
        started = time.monotonic()
        run = Run(args, name)
        try:
            with run:
                JOURNEYS[name](run)
            print("%s: passed (%.1f s)" % (name, time.monotonic() - started))
        except Skipped as skipped:
            print("%s: skipped: %s" % (name, skipped))
            return 77
        except Failure as failure:
            failed += 1
            print("%s: FAILED at %s: %s" % (name, run.step, failure))
            if run.err or os.path.exists(os.path.join(run.work, "qxhost.err")):
                print("  qxhost's standard error:\n    " +
                      open(os.path.join(run.work, "qxhost.err")).read().strip().replace("\n", "\n    "))
        except Exception:
            failed += 1
            print("%s: ERROR at %s\n%s" % (name, run.step, traceback.format_exc()))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
