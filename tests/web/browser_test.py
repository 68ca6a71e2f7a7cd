#!/usr/bin/env python3
"""A real browser (headless Chromium through chromedriver) on faldmark-web
serving the generated demo farm: log in, read the overview's figures, open a
house, open a chart and page it a day back, download a CSV, and take the
360-pixel-wide screenshots a person looks at.  Every wait has a short time
limit; the server and the driver are stopped on every path."""
import argparse
import csv
import datetime
import io
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import traceback

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support import expected_conditions as EC
from selenium.webdriver.support.ui import WebDriverWait

WAIT = 15  # seconds, for any one thing the page should show
PASSWORD = "barn-door-42"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def run(cmd, env):
    return subprocess.run(cmd, env=env, check=True, capture_output=True, text=True, timeout=120).stdout


def start_server(web, env):
    proc = subprocess.Popen([web, "--listen", "127.0.0.1:0"], env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)
    deadline = time.time() + 60
    while time.time() < deadline:
        line = proc.stdout.readline()
        if not line:
            break
        m = re.search(r"serving http://127\.0\.0\.1:(\d+)/", line)
        if m:
            return proc, int(m.group(1))
    proc.kill()
    raise RuntimeError("faldmark-web did not start: " + proc.stderr.read())


def make_driver(downloads, headless):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    if headless:
        options.add_argument("--headless=new")
    for arg in ("--no-sandbox", "--disable-gpu", "--window-size=360,800", "--disable-dev-shm-usage"):
        options.add_argument(arg)
    options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                              "download.prompt_for_download": False})
    service = Service(shutil.which("chromedriver") or "/usr/bin/chromedriver", port=free_port())
    driver = webdriver.Chrome(service=service, options=options)
    # A desktop Chromium window is never narrower than 500 pixels: the
    # phone's width is emulated.
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": 360, "height": 800, "deviceScaleFactor": 1, "mobile": True})
    driver.set_page_load_timeout(30)
    driver.set_script_timeout(10)
    # Downloads in a headless browser need telling where to go.
    driver.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
    return driver


def wait_for_file(folder, suffix):
    deadline = time.time() + WAIT
    while time.time() < deadline:
        done = [f for f in os.listdir(folder) if f.endswith(suffix)]
        if done:
            return os.path.join(folder, done[0])
        time.sleep(0.2)
    raise AssertionError("no %s download in %s: %s" % (suffix, folder, os.listdir(folder)))


def dates(note):
    """The first and last day of a chart's "yyyy-mm-dd to yyyy-mm-dd" note."""
    m = re.match(r"(\d{4}-\d\d-\d\d) to (\d{4}-\d\d-\d\d)", note)
    check(m is not None, "no range in " + note)
    return tuple(datetime.date.fromisoformat(d) for d in m.groups())


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def browse(driver, base, env, cli, demo, shots, downloads):
    wait = WebDriverWait(driver, WAIT)
    driver.get(base + "/")
    # Not logged in: the login page.
    wait.until(EC.presence_of_element_located((By.ID, "password")))
    check(driver.current_url.endswith("/login"), "not sent to the login page: " + driver.current_url)
    driver.find_element(By.ID, "password").send_keys(PASSWORD)
    driver.find_element(By.CSS_SELECTOR, "form.login button").click()
    wait.until(EC.presence_of_element_located((By.CSS_SELECTOR, "table.overview")))

    # The overview's figures are the command line's.
    rows = list(csv.reader(io.StringIO(run([cli, "overview", demo, "--period", "1", "--csv"], env))))
    shown = [[td.text for td in tr.find_elements(By.TAG_NAME, "td")]
             for tr in driver.find_elements(By.CSS_SELECTOR, "section.site table.overview tr")[1:]]
    expected = [r[1:] for r in rows[1:]]
    check(shown[:len(expected)] == expected, "overview figures %s != %s" % (shown, expected))
    # Readable at 360 pixels: the page itself does not scroll sideways.
    width = driver.execute_script("return document.documentElement.scrollWidth")
    check(width <= 360, "the overview page is %d pixels wide" % width)
    driver.save_screenshot(os.path.join(shots, "overview-360.png"))

    # A house.
    driver.find_element(By.LINK_TEXT, "Demo1").click()
    wait.until(EC.presence_of_element_located((By.CSS_SELECTOR, "table.overview")))
    driver.find_element(By.LINK_TEXT, "House 1").click()
    wait.until(EC.presence_of_element_located((By.CSS_SELECTOR, "table.report")))
    views = [th.text for th in driver.find_elements(By.CSS_SELECTOR, "table.report th.row")]
    check(len(views) >= 5, "report rows: %s" % views)
    driver.save_screenshot(os.path.join(shots, "house-360.png"))

    # The CSV download from the house page's form.
    form = driver.find_element(By.CSS_SELECTOR, "form[action$='export.csv']")
    for name, value in (("from", "2025-03-01"), ("to", "2025-03-01")):
        field = form.find_element(By.NAME, name)
        driver.execute_script("arguments[0].value = arguments[1]", field, value)
    form.find_element(By.TAG_NAME, "button").click()
    got = open(wait_for_file(downloads, ".csv"), encoding="utf-8").read()
    out = os.path.join(downloads, "cli-export.out")
    run([cli, "export", demo, "--from", "2025-03-01", "--to", "2025-03-01", "--interval", "900", out], env)
    check(got == open(out, encoding="utf-8").read(), "the downloaded CSV is not the command line's export")

    # A chart, paged a day back.
    first_group = driver.find_element(By.CSS_SELECTOR, "ul.groups a")
    first_group.click()
    wait.until(EC.presence_of_element_located((By.CSS_SELECTOR, "section.chart svg")))
    before = driver.find_element(By.CSS_SELECTOR, "p.note").text
    first, last = dates(before)
    check(last - first == datetime.timedelta(days=6), "chart range: " + before)
    driver.save_screenshot(os.path.join(shots, "chart-360.png"))
    driver.find_element(By.PARTIAL_LINK_TEXT, "‹ day").click()
    wait.until(lambda d: d.find_element(By.CSS_SELECTOR, "p.note").text != before)
    after = driver.find_element(By.CSS_SELECTOR, "p.note").text
    check(dates(after) == (first - datetime.timedelta(days=1), last - datetime.timedelta(days=1)),
          "paged chart range: %s after %s" % (after, before))
    check(len(driver.find_elements(By.CSS_SELECTOR, "section.chart svg")) == 1, "no chart after paging")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--web", required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--farmgen", required=True)
    parser.add_argument("--shots", required=True)
    args = parser.parse_args()
    os.makedirs(args.shots, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="faldmark-browser-")
    env = dict(os.environ, FALDMARK_REGISTRY=os.path.join(tmp, "registry.reg"), HOME=os.path.join(tmp, "home"),
               QT_QPA_PLATFORM="offscreen")
    os.makedirs(env["HOME"])
    downloads = os.path.join(tmp, "downloads")
    os.makedirs(downloads)
    server = driver = None
    try:
        demo = os.path.join(tmp, "farm", "Demo1")
        run([args.farmgen, "demo", demo, "--end", "2025-04-01"], env)
        run([args.cli, "sites", "add", demo], env)
        pw = os.path.join(tmp, "pw.txt")
        with open(pw, "w") as f:
            f.write(PASSWORD + "\n")
        run([args.web, "--set-password", "--password-file", pw], env)
        server, port = start_server(args.web, env)
        driver = make_driver(downloads, headless=True)
        browse(driver, "http://127.0.0.1:%d" % port, env, args.cli, demo, args.shots, downloads)
        print("browser test passed; screenshots in", args.shots)
        return 0
    except Exception:
        traceback.print_exc()
        return 1
    finally:
        if driver is not None:
            try:
                driver.quit()
            except Exception:
                pass
        if server is not None:
            server.kill()
            server.wait(timeout=10)
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
