// Applies a GitHub Actions problem matcher's pattern to lines of a log as
// the runner does, one line at a time.
//
// Usage: node problem_matcher.mjs MATCHER < LINES
//
// LINES is a JSON array of strings; prints a JSON array holding, for each
// line, null or the matched {file, severity, message, code}.
import { readFileSync } from "node:fs";

const [matcherPath] = process.argv.slice(2);
const [matcher] = JSON.parse(readFileSync(matcherPath, "utf8")).problemMatcher;
const [pattern] = matcher.pattern;
const regexp = new RegExp(pattern.regexp);
const lines = JSON.parse(readFileSync(0, "utf8"));
console.log(JSON.stringify(lines.map((line) => {
    const match = regexp.exec(line);
    if (!match) {
        return null;
    }
    const group = (name) => (pattern[name] === undefined ? null : match[pattern[name]]);
    return { file: group("file"), severity: group("severity"), message: group("message"), code: group("code") };
})));
