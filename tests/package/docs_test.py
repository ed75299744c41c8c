#!/usr/bin/env python3
"""The manual page and the completions against the program they describe.

    docs_test.py --qxhost BIN --source SRC --docs BUILD/docs

The commands and options of docs/qxhost.1.md (through cmake/QxDocs.py, which made the
page and the completions) must be those of `qxhost --help` and `qxhost COMMAND --help`;
the values it offers must be those qxhost takes; the bash completion, run as bash runs
it, must offer them; the zsh completion must load and offer them in a real zsh.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(args, env=None, stdin=None):
    return subprocess.run(args, capture_output=True, text=True, env=env, input=stdin, timeout=60)


def options_in(text):
    """The options a text names; "--user=DIR" is an example of a form, not a listing."""
    return set(re.findall(r"(?<![\w-])(--[a-z][a-z-]*|-[a-zA-Z])(?![\w=-])", text))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qxhost", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--docs", required=True)
    args = parser.parse_args()
    qxhost = args.qxhost
    work = tempfile.mkdtemp(prefix="qxhost-docs-")
    try:
        user = os.path.join(work, "user")
        env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", QT_QPA_PLATFORM="offscreen",
                   PATH=os.path.dirname(qxhost) + os.pathsep + os.environ.get("PATH", ""))
        listed = run([sys.executable, os.path.join(args.source, "cmake", "QxDocs.py"),
                      os.path.join(args.source, "docs", "qxhost.1.md"), "--options"]).stdout
        page = {}  # command ("" for the global options) -> its options on the page
        for line in listed.splitlines():
            command, _, option = line.partition("\t")
            page.setdefault(command, set())
            if option:
                page[command].add(option)

        # The commands and the global options of qxhost --help.
        usage = run([qxhost, "--help"], env).stdout
        head, _, table = usage.partition("命令：")
        helped = re.findall(r"^  ([a-z]+) ", table, re.M)
        check(helped, "qxhost --help lists no command")
        page_commands = sorted({c.split()[0] for c in page if c})
        check(sorted(helped) == page_commands,
              "commands: qxhost --help has %s, the manual page %s" % (sorted(helped), page_commands))
        check(options_in(head) == page.get("", set()),
              "global options: qxhost --help has %s, the manual page %s" %
              (sorted(options_in(head)), sorted(page.get("", set()))))

        # Each command's options, and each project subcommand's.
        for command in helped:
            text = run([qxhost, command, "--help"], env).stdout
            # The usage line names every option of the command, after the global ones.
            usage_line = text.split("\n", 1)[0].split(" " + command + " ", 1)[-1]
            # A command of subcommands (project, template) lists each with its own usage.
            subs = re.findall(r"^  %s ([a-z]+)\b" % command, text, re.M)
            if subs:
                check(sorted(subs) == sorted(c.split()[1] for c in page if c.startswith(command + " ")),
                      "%s: its help has the subcommands %s, the manual page others" % (command, sorted(subs)))
                for sub in subs:
                    line = re.search(r"^  %s %s(.*)$" % (command, sub), text, re.M).group(1)
                    check(options_in(line) == page.get(command + " " + sub),
                          "%s %s: its help has %s, the manual page %s" %
                          (command, sub, sorted(options_in(line)), sorted(page.get(command + " " + sub, []))))
                continue
            helped_options = options_in(usage_line)
            check(helped_options == page.get(command),
                  "%s: its help has %s, the manual page %s" %
                  (command, sorted(helped_options), sorted(page.get(command, []))))

        # The values the page offers are the ones qxhost takes.
        source = open(os.path.join(args.source, "docs", "qxhost.1.md"), encoding="utf-8").read()

        def choices(option, command_heading):
            section = source.split("### " + command_heading + "\n", 1)[1].split("\n### ", 1)[0]
            block = section.split("`%s`" % option, 1)[1].split("\n`", 1)[0]
            return re.findall(r"`([^`]+)`", block.split("可选：", 1)[1].split("\n")[0])

        stages = choices("--stage", "new")
        refused = run([qxhost, "--user", user, "new", "--wizard", "qd.newwizard.tb", "--name", "t",
                       "--stage", "不存在"], env).stderr
        offered = re.search(r"可选：([^）]*)）", refused)
        check(offered and offered.group(1).split("、") == stages,
              "stages: qxhost offers %s, the manual page %s" % (offered and offered.group(1), stages))

        names = set(choices("--set", "new"))
        wizards = [line.split("\t")[0] for line in run([qxhost, "--user", user, "wizards"], env).stdout.splitlines()]
        pages = set()
        for wizard in (w for w in wizards if not w.startswith("/")):
            said = run([qxhost, "--user", user, "new", "--wizard", wizard, "--name", "t", "--dir",
                        os.path.join(work, "p"), "--set", "不存在=1"], env).stderr
            found = re.search(r"可设置：([^）]*)）", said)
            if not found:
                # A page that holds the user back before it reads the names (an altitude
                # left to name): its bill-of-quantities stage, which asks less.
                said = run([qxhost, "--user", user, "new", "--wizard", wizard, "--name", "t", "--dir",
                            os.path.join(work, "p"), "--stage", "工程量清单", "--set", "不存在=1"], env).stderr
                found = re.search(r"可设置：([^）]*)）", said)
            check(found, "%s: no list of the names --set takes: %s" % (wizard, said.strip()))
            if found:
                pages |= set(found.group(1).split("、"))
        check(pages == names, "--set names: the pages have %s, the manual page %s" % (sorted(pages), sorted(names)))

        for item_type in choices("--item-type", "project new"):
            made = run([qxhost, "project", "new", os.path.join(work, "t.xmd"), "--force", "--item-type", item_type], env)
            check(made.returncode == 0, "--item-type %s is refused: %s" % (item_type, made.stderr.strip()))

        # The page renders without a warning.
        rendered = run(["man", "--warnings", "-E", "UTF-8", "-l", os.path.join(args.docs, "qxhost.1")],
                       dict(env, MANWIDTH="80", MANPAGER="cat", PAGER="cat"))
        check(rendered.returncode == 0 and "qxhost" in rendered.stdout, "man -l qxhost.1 failed: " + rendered.stderr)
        check(not rendered.stderr.strip(), "man reports: " + rendered.stderr.strip())

        # bash, as it calls the completion: COMP_WORDS and COMP_CWORD, then COMPREPLY.
        def bash_complete(line):
            # bash splits the line at blanks and makes each "=" a word of its own.
            words = [w for w in re.split(r" |(=)", line) if w is not None]
            words = [w for i, w in enumerate(words) if w or i == len(words) - 1]
            script = ('source "%s"; COMP_WORDS=(%s); COMP_CWORD=%d; _qxhost 2>/dev/null; '
                      'printf "%%s\\n" "${COMPREPLY[@]}"') % (
                os.path.join(args.docs, "qxhost.bash"), " ".join("'%s'" % w for w in words), len(words) - 1)
            return sorted(filter(None, run(["bash", "-c", script], env).stdout.splitlines()))

        ids = sorted(wizards)
        uid = "--user " + user
        rows = [
            ("qxhost ", sorted(helped)),
            ("qxhost wiz", ["wizards"]),
            ("qxhost -", sorted(page[""])),
            ("qxhost new --", sorted(page["new"] | {"--help"})),
            ("qxhost new --stage ", sorted(stages)),
            ("qxhost new --stage=", sorted(stages)),
            ("qxhost new --set 电", ["电厂类型=", "电压等级="]),
            ("qxhost %s new --wizard " % uid, ids),
            ("qxhost project ", sorted(c.split()[1] for c in page if c.startswith("project "))),
            ("qxhost project restricted a.xmd ", ["off", "on"]),
            ("qxhost project new a.xmd --item-type 工程量", ["工程量清单"]),
            ("qxhost %s render " % uid, sorted(line.split("\t")[0] for line in
                                                run([qxhost, "--user", user, "render", "--list"], env).stdout.splitlines())),
        ]
        for line, expected in rows:
            got = bash_complete(line)
            check(got == expected, "bash: %r completes to %s, not %s" % (line, got, expected))

        # zsh: a real interactive zsh on a pseudo-terminal, whose compadd records what the
        # completion offers.
        if shutil.which("zsh"):
            zsh_rows = [
                ("qxhost new --st", ["--stage"]),
                ("qxhost new --stage ", stages),
                ("qxhost project ", [c.split()[1] for c in page if c.startswith("project ")]),
                ("qxhost %s new --wizard " % uid, ids),
                ("qxhost ", helped),
            ]
            for line, expected in zsh_rows:
                got = zsh_complete(args.docs, line, env, work)
                check(sorted(got) == sorted(expected), "zsh: %r completes to %s, not %s" % (line, sorted(got), sorted(expected)))
        else:
            check(False, "zsh is not installed (scripts/setup test installs it)")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("docs_test: " + failure, file=sys.stderr)
    return 1 if failures else 0


ZSH_DRIVER = r'''
zmodload zsh/zpty
zpty -b z zsh -f -i
zpty -w z "PS1='' ; fpath=(%(docs)s \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w z "compadd () { builtin compadd -O __hits \"\$@\"; print -l -- '<<' \$__hits '>>' >>| %(out)s; builtin compadd \"\$@\" }"
zpty -w z "zstyle ':completion:*' list-prompt ''; zstyle ':completion:*' menu no"
zpty -w z $'%(line)s\t'
sleep 2
zpty -d z
'''


def zsh_complete(docs, line, env, work):
    out = os.path.join(work, "zsh-out")
    if os.path.exists(out):
        os.remove(out)
    script = ZSH_DRIVER % {"docs": docs, "out": out, "line": line.replace("'", "\\'")}
    run(["zsh", "-f", "-c", script], dict(env, TERM="dumb"))
    hits = []
    if os.path.exists(out):
        on = False
        for word in open(out, encoding="utf-8").read().split("\n"):
            if word == "<<":
                on = True
            elif word == ">>":
                on = False
            elif on and word:
                hits.append(word)
    return sorted(set(hits))


if __name__ == "__main__":
    sys.exit(main())
