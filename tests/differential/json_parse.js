// Reads document paths, one a line, and answers each with "ok" or the reason
// why Node's JSON.parse does not take it as a complete dump.
const fs = require("fs");
const readline = require("readline");

const strictUtf8 = new TextDecoder("utf-8", { fatal: true });

function check(path) {
    const doc = JSON.parse(strictUtf8.decode(fs.readFileSync(path)));
    if (!Array.isArray(doc.records) || doc.records.length !== doc.count) {
        return "records do not add up to count";
    }
    return "ok";
}

readline.createInterface({ input: process.stdin }).on("line", (path) => {
    let answer;
    try {
        answer = check(path);
    } catch (error) {
        answer = String(error.message).replace(/\s+/g, " ");
    }
    process.stdout.write(answer + "\n");
});
