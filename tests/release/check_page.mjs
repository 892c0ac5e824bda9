// Opens the review pages of the fixture pair in headless Chromium and checks
// what a reader sees against the JSON reports of the same pair.
// node check_page.mjs BROWSER WORK [--screenshot PNG]: WORK holds cell.html,
// cell.json, cell-new.json, parts.html, parts.json and check.html
// (page_fixture.py). Prints each fault; exits 1 on any. With --screenshot,
// writes the top of cell.html as PNG as well.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

const [browserPath, work, option, screenshot] = process.argv.slice(2);
const faults = [];
const fault = (text) => faults.push(text);

// The names in a change's path: the record's, then pin "..." or symbol "...".
function pinOf(path) {
    const found = /\/ pin ("(?:[^"\\]|\\.)*")(?: #\d+)? /.exec(path + " ");
    return found ? JSON.parse(found[1]) : null;
}
const member = (path) => path.slice(path.lastIndexOf(" / ") + 3);
const sameValue = (a, b) => JSON.stringify(a.value) === JSON.stringify(b.value);

// What the JSON report says each cell's marks must be.
function expectedCellMarks(report, cells) {
    const byRecord = new Map();
    for (const change of report.changes) {
        if (change.record === null) continue;
        const entry = byRecord.get(change.record) ?? { moved: 0, rotated: 0, padstack: 0, added: 0, removed: 0,
                                                         visible: new Set(), moves: new Map() };
        byRecord.set(change.record, entry);
        const pin = pinOf(change.path);
        if (pin === null) continue;
        if (change.kind === "added") entry.added++;
        else if (change.kind === "removed") entry.removed++;
        else if (change.kind === "changed") {
            const kind = { xy_raw: "moved", rotation_raw: "rotated", padstack: "padstack" }[member(change.path)];
            if (kind && !sameValue(change.old, change.new)) {
                entry[kind]++;
                entry.visible.add(pin);
                if (kind === "moved") entry.moves.set(pin, [change.old.value, change.new.value]);
            }
        }
    }
    for (const [name, entry] of byRecord) {
        const cell = cells.records.find((record) => record.name === name);
        entry.same = cell ? cell.pins.length - entry.visible.size - entry.added : 0;
    }
    return byRecord;
}

async function open(browser, name) {
    const page = await browser.newPage();
    await page.setViewport({ width: 1100, height: 900 });
    page.on("console", (message) => {
        if (message.type() === "error") fault(`${name}: console error: ${message.text()}`);
    });
    page.on("pageerror", (error) => fault(`${name}: page error: ${error.message}`));
    const url = pathToFileURL(join(work, name)).href;
    await page.setRequestInterception(true);
    page.on("request", (request) => {
        if (request.url() !== url && !request.url().startsWith(url + "#")) {
            fault(`${name}: fetches ${request.url()}`);
            request.abort();
        } else {
            request.continue();
        }
    });
    await page.goto(url, { waitUntil: "load" });
    return page;
}

// Marks by data-change, moved marks' centres and the scale of each pictured section.
const readSections = (page) => page.evaluate(() => {
    const centre = (element) => {
        const box = element.getBoundingClientRect();
        return [box.left + box.width / 2, box.top + box.height / 2];
    };
    return [...document.querySelectorAll("section.record")].map((section) => {
        const picture = section.querySelector("svg.picture");
        const result = { id: section.id, kind: section.dataset.kind, title: section.querySelector("h2 a").textContent,
                         marks: {}, moves: [], flagged: [], overflow: false };
        if (!picture) return result;
        const outer = section.getBoundingClientRect();
        const box = picture.getBoundingClientRect();
        result.overflow = box.left < outer.left || box.right > outer.right;
        for (const mark of picture.querySelectorAll("[data-change]")) {
            result.marks[mark.dataset.change] = (result.marks[mark.dataset.change] ?? 0) + 1;
            if (mark.hasAttribute("data-flagged")) result.flagged.push(mark.dataset.pin);
            const from = mark.querySelector(".old");
            const to = mark.querySelector(".new");
            if (mark.dataset.change === "moved" && from && to) {
                result.moves.push({ pin: mark.dataset.pin, from: centre(from), to: centre(to) });
            }
        }
        const bar = picture.querySelector(".scale .bar");
        if (bar) result.ratio = bar.getBoundingClientRect().width / Number(bar.parentNode.dataset.rawLength);
        return result;
    });
});

function checkCellPage(sections, expected) {
    for (const section of sections) {
        const want = expected.get(section.title.replace(/^cell /, ""));
        if (!want || section.kind !== "changed" || Object.keys(section.marks).length === 0) continue;
        const renamed = section.marks.renamed ?? 0;
        const counts = { moved: want.moved, rotated: want.rotated, padstack: want.padstack, same: want.same,
                         added: want.added - renamed, removed: want.removed - renamed };
        for (const [change, count] of Object.entries(counts)) {
            if ((section.marks[change] ?? 0) !== count) {
                fault(`cell.html #${section.id}: ${section.marks[change] ?? 0} marks ${change}, the report ${count}`);
            }
        }
        for (const move of section.moves) {
            const [from, to] = want.moves.get(move.pin);
            const dx = move.to[0] - move.from[0];
            const dy = move.to[1] - move.from[1];
            if (Math.abs(dx - (to[0] - from[0]) * section.ratio) > 1 ||
                Math.abs(dy + (to[1] - from[1]) * section.ratio) > 1) {
                fault(`cell.html #${section.id}: pin ${move.pin} drawn moved by ${dx}, ${dy} px, ` +
                      `not ${to[0] - from[0]}, ${to[1] - from[1]} at ${section.ratio} px a unit`);
            }
        }
    }
}

function checkPartsPage(sections, report) {
    for (const section of sections) {
        const name = section.title.replace(/^part /, "");
        const ordinals = report.changes.filter((change) => change.record === name && change.kind === "changed" &&
                                               member(change.path) === "ordinal").length;
        if ((section.marks.moved ?? 0) !== ordinals) {
            fault(`parts.html #${section.id}: ${section.marks.moved ?? 0} ordinals marked, the report ${ordinals}`);
        }
    }
}

// A part's picture that refers to its top cell's drawing shows it as large
// as the drawing, also with the drawing's own section hidden.
const checkCellReferences = (page) => page.evaluate(() => {
    const uses = [...document.querySelectorAll("svg.picture use")];
    const found = uses.length === 0 ? ["no picture refers to a top cell drawn before"] : [];
    for (const use of uses) {
        const drawing = document.querySelector(use.getAttribute("href"));
        if (!drawing) {
            found.push(`${use.getAttribute("href")} refers to nothing`);
            continue;
        }
        const drawn = drawing.getBoundingClientRect();
        const section = drawing.closest("section");
        section.style.display = "none";
        const shown = use.getBoundingClientRect();
        section.style.display = "";
        if (drawn.width === 0 || Math.abs(shown.width - drawn.width) > 0.5 ||
            Math.abs(shown.height - drawn.height) > 0.5) {
            found.push(`${use.getAttribute("href")} shown ${shown.width} x ${shown.height} px, ` +
                       `drawn ${drawn.width} x ${drawn.height}`);
        }
    }
    return found;
});

const browser = await puppeteer.launch({ executablePath: browserPath, headless: "shell",
                                         args: ["--no-sandbox", "--disable-gpu"] });
try {
    const cellReport = JSON.parse(readFileSync(join(work, "cell.json"), "utf8"));
    const cells = JSON.parse(readFileSync(join(work, "cell-new.json"), "utf8"));
    const pages = {};
    for (const name of ["cell.html", "parts.html", "check.html"]) {
        pages[name] = await open(browser, name);
        const sections = await readSections(pages[name]);
        if (sections.length === 0) fault(`${name}: no section`);
        for (const section of sections) {
            if (section.overflow) fault(`${name} #${section.id}: the picture overflows its section`);
        }
        const wide = await pages[name].evaluate(() => document.documentElement.scrollWidth >
                                                      document.documentElement.clientWidth);
        if (wide) fault(`${name}: wider than the window`);
        if (name === "cell.html") checkCellPage(sections, expectedCellMarks(cellReport, cells));
        if (name === "parts.html") {
            checkPartsPage(sections, JSON.parse(readFileSync(join(work, "parts.json"), "utf8")));
            for (const text of await checkCellReferences(pages[name])) fault(`parts.html: ${text}`);
        }
        if (name === "check.html") {
            const soic = sections.find((section) => section.id === "cell-SOIC8");
            if (!soic || soic.flagged.sort().join(" ") !== "1 8") {
                fault(`check.html: SOIC8's overlapping pins 1 and 8 not the ones ringed: ${soic?.flagged}`);
            }
        }
    }
    // Names with markup: shown as text, and no element of theirs.
    const page = pages["cell.html"];
    const markup = await page.evaluate(() => ({
        titles: [...document.querySelectorAll("section.record h2 a")].map((a) => a.textContent),
        pins: [...document.querySelectorAll("[data-pin]")].map((mark) => mark.dataset.pin),
        elements: document.querySelectorAll("main script, main b, main i, main img").length,
    }));
    if (!markup.titles.includes("cell <script>alert(1)</script>&\"'")) fault("cell.html: the markup cell's name not shown as text");
    if (!markup.pins.includes("<b>1</b>")) fault("cell.html: the pin <b>1</b> not named as text");
    if (markup.elements !== 0) fault(`cell.html: ${markup.elements} elements made of names`);
    // A name with a right-to-left override shows the escape, its characters
    // left to right as they are written, not the name reordered.
    const bidi = await open(browser, "bidi.html");
    const override = await bidi.evaluate(() => {
        const link = [...document.querySelectorAll("section.record h2 a")]
            .find((a) => a.textContent.startsWith("cell NEW1"));
        if (!link) return null;
        const text = link.firstChild;
        const lefts = [];
        for (let at = 0; at < text.length; at++) {
            const range = document.createRange();
            range.setStart(text, at);
            range.setEnd(text, at + 1);
            lefts.push(range.getBoundingClientRect().left);
        }
        return { shown: link.textContent, inOrder: lefts.every((left, at) => at === 0 || left > lefts[at - 1]) };
    });
    if (override?.shown !== "cell NEW1\\u202Ecba" || !override.inOrder) {
        fault(`bidi.html: the overridden name shown as ${JSON.stringify(override)}, not as NEW1\\u202Ecba in order`);
    }
    // Showing one kind: the other sections are hidden, by the anchor alone.
    await page.goto(page.url().split("#")[0] + "#only-added");
    const shown = await page.evaluate(() => [...document.querySelectorAll("section.record")]
        .filter((section) => getComputedStyle(section).display !== "none").map((section) => section.dataset.kind));
    if (shown.length === 0 || shown.some((kind) => kind !== "added")) fault(`cell.html#only-added shows ${shown}`);
    if (option === "--screenshot") {
        await page.goto(page.url().split("#")[0]);
        await page.setViewport({ width: 1000, height: 1500 });
        await page.screenshot({ path: screenshot });
    }
} finally {
    await browser.close();
}
for (const text of faults) console.log(text);
console.log(`${faults.length === 0 ? "the pages hold" : faults.length + " faults"}`);
process.exit(faults.length === 0 ? 0 : 1);
