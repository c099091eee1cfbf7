#!/usr/bin/env node
// taggers.mjs [FILE...]: compares the word classes of the analyser's readings
// with a vote of three part-of-speech taggers that have models of their own
// (wink-nlp, compromise, en-pos). The input is the output of the readings
// tool (files, or standard input): for each sentence the sentence, "= " and
// its term, and ": " with word/class pairs. For each sentence where the
// analyser's class of a word differs from the class at least two taggers give
// it, the sentence, the analyser's classes and the disputed words are listed;
// a count of each pair (analyser's class -> vote) closes the list. Words the
// analyser does not keep ("-") and words without a majority are passed over.
//
// A check for the developer's eyes only: taggers err too, most of all on
// short questions, so read each disagreement before believing either side.
import { readFileSync } from 'node:fs';
import winkNLP from 'wink-nlp';
import winkModel from 'wink-eng-lite-web-model';
import compromise from 'compromise';
import enPos from 'en-pos';

// The analyser's classes on the coarse scale every tagger is mapped onto:
// noun, verb, adjective, adverb, preposition, name, pronoun, determiner,
// conjunction, number, other.
function analyserClass(cls) {
  const coarse = { n: 'noun', v: 'verb', adj: 'adjective', adv: 'adverb', pre: 'preposition', name: 'name', conj: 'conjunction' };
  if (cls.startsWith('pro')) return 'pronoun';
  return coarse[cls] ?? 'other';
}

// The analyser calls the word that opens a clause a conjunction; taggers call
// a relative "that", "who", "whose" or "where" a pronoun, a determiner or an
// adverb. Those names differ without the readings differing.
const clauseWords = new Set(['that', 'which', 'who', 'whom', 'whose', 'what', 'where', 'when', 'why', 'how']);
function agrees(mine, vote, word) {
  if (mine === vote) return true;
  return mine === 'conjunction' && clauseWords.has(word.toLowerCase()) && ['pronoun', 'determiner', 'adverb'].includes(vote);
}

// wink-nlp: Universal Dependencies tags. null is punctuation, which has no vote.
const wink = winkNLP(winkModel);
const universal = {
  NOUN: 'noun', PROPN: 'name', VERB: 'verb', AUX: 'verb', ADJ: 'adjective', ADV: 'adverb', ADP: 'preposition',
  PRON: 'pronoun', DET: 'determiner', CCONJ: 'conjunction', SCONJ: 'conjunction', NUM: 'number',
  PART: 'other', INTJ: 'other', X: 'other', SYM: null, PUNCT: null, SPACE: null,
};
function byWink(sentence) {
  const tokens = wink.readDoc(sentence).tokens();
  const values = tokens.out(wink.its.value);
  const tags = tokens.out(wink.its.pos);
  return placed(sentence, values.map((text, i) => ({ text, cls: universal[tags[i]] ?? 'other' })));
}

// compromise: a term carries several tags of a hierarchy, so the most
// particular class is looked for first. Its offsets place each term.
const possessives = new Set(['my', 'your', 'his', 'her', 'its', 'our', 'their']);
const questionPronouns = new Set(['who', 'whom', 'whose', 'what', 'which']);
function compromiseClass(text, tags) {
  const has = (t) => tags.includes(t);
  const word = text.toLowerCase();
  if (has('Value')) return 'number';
  if (has('ProperNoun') || has('Person') || has('Place') || has('Organization')) return 'name';
  if (has('Pronoun') || (has('Possessive') && possessives.has(word))) return 'pronoun';
  if (has('Determiner')) return 'determiner';
  if (has('Preposition')) return 'preposition';
  if (has('Conjunction')) return 'conjunction';
  if (has('QuestionWord')) return questionPronouns.has(word) ? 'pronoun' : 'adverb';
  if (has('Verb')) return 'verb';
  if (has('Adjective')) return 'adjective';
  if (has('Adverb') || has('Negative')) return 'adverb';
  if (has('Noun')) return 'noun';
  return 'other';
}
function byCompromise(sentence) {
  const out = [];
  for (const s of compromise(sentence).json({ offset: true }))
    for (const t of s.terms)
      if (t.offset.length > 0) out.push({ start: t.offset.start, end: t.offset.start + t.offset.length, cls: compromiseClass(t.text, t.tags) });
  return out;
}

// en-pos: Penn Treebank tags over tokens split the Penn way ("do" "n't").
const penn = {
  NN: 'noun', NNS: 'noun', NNP: 'name', NNPS: 'name', MD: 'verb', JJ: 'adjective', JJR: 'adjective', JJS: 'adjective',
  RB: 'adverb', RBR: 'adverb', RBS: 'adverb', WRB: 'adverb', RP: 'adverb', IN: 'preposition', TO: 'preposition',
  PRP: 'pronoun', PRP$: 'pronoun', WP: 'pronoun', WP$: 'pronoun', EX: 'pronoun', DT: 'determiner', PDT: 'determiner',
  WDT: 'determiner', CC: 'conjunction', CD: 'number',
};
function pennClass(tag) {
  if (tag.startsWith('VB')) return 'verb';
  if (/^[^A-Za-z]*$/.test(tag)) return null;
  return penn[tag] ?? 'other';
}
function byEnPos(sentence) {
  const tokens = [];
  for (const t of sentence.match(/[\p{L}\p{N}]+(?:['-][\p{L}\p{N}]+)*|[^\s\p{L}\p{N}]/gu) ?? []) {
    const split = /^(.+)(n't)$/i.exec(t) ?? /^(.+)('(?:s|re|ve|ll|d|m))$/i.exec(t);
    tokens.push(...(split ? [split[1], split[2]] : [t]));
  }
  const tags = new enPos.Tag(tokens).initial().smooth().tags;
  return placed(sentence, tokens.map((text, i) => ({ text, cls: pennClass(tags[i]) })));
}

// Places a tagger's tokens in the sentence, in order and ignoring case; a
// token the tagger rewrote so that it cannot be found is left out.
function placed(sentence, tokens) {
  const lower = sentence.toLowerCase();
  const out = [];
  let at = 0;
  for (const { text, cls } of tokens) {
    const start = text ? lower.indexOf(text.toLowerCase(), at) : -1;
    if (start < 0 || /[\p{L}\p{N}]/u.test(lower.slice(at, start))) continue;
    at = start + text.length;
    out.push({ start, end: at, cls });
  }
  return out;
}

const taggers = [
  ['wink', byWink],
  ['compromise', byCompromise],
  ['en-pos', byEnPos],
];

// The class a tagger gives the text from start to end: that of the token
// with a class that covers most of it, the later one of two that cover as
// much ("don" of "don't" is the tagger's "do", not its "n't").
function classAt(tokens, start, end) {
  let cls = null, most = 0;
  for (const t of tokens) {
    const overlap = Math.min(end, t.end) - Math.max(start, t.start);
    if (t.cls && overlap > 0 && overlap >= most) [cls, most] = [t.cls, overlap];
  }
  return cls;
}

// The readings tool's output as [{sentence, classes, words: [{word, cls}]}];
// the lines its --words option adds are passed over.
function parseReadings(text, name) {
  const lines = text.split(/\r?\n/);
  const out = [];
  for (let i = 0; i < lines.length; ++i) {
    if (lines[i] === '' || (lines[i].startsWith('  ') && !lines[i + 1]?.startsWith('= '))) continue;
    if (!lines[i + 1]?.startsWith('= ') || !lines[i + 2]?.startsWith(':')) {
      throw new Error(`${name}:${i + 1}: not the readings tool's output (a sentence, "= " and its term, ": " and word/class pairs)`);
    }
    const classes = lines[i + 2];
    const words = classes.slice(1).split(' ').filter(Boolean).map((pair) => {
      const slash = pair.lastIndexOf('/');
      return { word: pair.slice(0, slash), cls: pair.slice(slash + 1) };
    });
    out.push({ sentence: lines[i], term: lines[i + 1].slice(2), classes, words });
    i += 2;
  }
  return out;
}

// Where each word of the analyser's list stands in the sentence.
function spans(sentence, words) {
  let at = 0;
  return words.map(({ word }) => {
    const start = sentence.indexOf(word, at);
    at = start < 0 ? at : start + word.length;
    return start < 0 ? null : { start, end: start + word.length };
  });
}

function main(args) {
  const cp1251 = new TextDecoder('windows-1251');
  const inputs = args.length ? args.map((f) => [f, readFileSync(f)]) : [['stdin', readFileSync(0)]];
  const readings = inputs.flatMap(([name, bytes]) => parseReadings(cp1251.decode(bytes), name));

  const pairs = new Map();
  let compared = 0, undecided = 0, disagreeing = 0, unread = 0, sentencesWith = 0;
  for (const { sentence, term, classes, words } of readings) {
    if (term === 'none') ++unread;
    const tagged = taggers.map(([, tag]) => tag(sentence));
    const where = spans(sentence, words);
    const lines = [];
    words.forEach(({ word, cls }, k) => {
      if (cls === '-' || !where[k]) return;
      const votes = tagged.map((tokens) => classAt(tokens, where[k].start, where[k].end));
      const counts = new Map();
      for (const v of votes) if (v) counts.set(v, (counts.get(v) ?? 0) + 1);
      const vote = [...counts].find(([, n]) => n >= 2)?.[0];
      if (!vote) return void ++undecided;
      ++compared;
      const mine = analyserClass(cls);
      if (agrees(mine, vote, word)) return;
      ++disagreeing;
      const pair = `${mine} -> ${vote}`;
      pairs.set(pair, (pairs.get(pair) ?? 0) + 1);
      const each = taggers.map(([name], j) => `${name} ${votes[j] ?? '?'}`).join(', ');
      lines.push(`  ${word}: ${cls} (${mine}) -> ${vote}   [${each}]`);
    });
    if (!lines.length) continue;
    ++sentencesWith;
    console.log(`${sentence}\n  ${classes}\n${lines.join('\n')}\n`);
  }

  console.log(`${readings.length} sentences (${unread} without a reading); ${compared} words compared, ` +
    `${undecided} without a majority of the taggers; ${disagreeing} disagreements in ${sentencesWith} sentences`);
  const sorted = [...pairs].sort((a, b) => b[1] - a[1] || a[0].localeCompare(b[0]));
  for (const [pair, n] of sorted) console.log(`  ${String(n).padStart(4)}  ${pair}`);
}

try {
  main(process.argv.slice(2));
} catch (e) {
  console.error(`taggers: ${e.message}`);
  process.exit(1);
}
