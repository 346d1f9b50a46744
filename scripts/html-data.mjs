// Writes the completion tables in data/html/ from the npm packages that carry the HTML
// standard's element, attribute, enumerated-value and character-reference data.
//
//   mkdir pkgs && cd pkgs && npm pack html-tag-names@2.1.0 html-element-attributes@3.5.0 \
//     html-event-attributes@2.2.0 html-enumerated-attributes@1.1.1 property-information@7.2.0 \
//     character-entities@2.0.2 \
//     && for f in *.tgz; do mkdir "${f%.tgz}" && tar xzf "$f" -C "${f%.tgz}"; done && cd ..
//   node scripts/html-data.mjs pkgs data/html
import {readFileSync, writeFileSync} from 'node:fs'
import {join, resolve} from 'node:path'
import {pathToFileURL} from 'node:url'

const [pkgs, out] = process.argv.slice(2).map((p) => resolve(p))
const load = (dir) => import(pathToFileURL(join(pkgs, dir, 'package', 'index.js')).href)
const {htmlTagNames} = await load('html-tag-names-2.1.0')
const {htmlElementAttributes} = await load('html-element-attributes-3.5.0')
const {htmlEventAttributes} = await load('html-event-attributes-2.2.0')
const {enumeratedAttributes} = await load('html-enumerated-attributes-1.1.1')
const {html} = await load('property-information-7.2.0')
const {characterEntities} = await load('character-entities-2.0.2')

// Elements the standard lists as non-conforming (its "Obsolete features" section), and names
// the list keeps from drafts that never became elements.
const obsoleteElements = new Set(
  ('acronym applet basefont bgsound big blink center command content dir element font frame ' +
    'frameset image isindex keygen listing marquee menuitem multicol nextid nobr noembed ' +
    'noframes param plaintext rb rbc rtc shadow spacer strike tt xmp').split(' ')
)
const elements = htmlTagNames.filter((n) => !obsoleteElements.has(n)).sort()

// Attributes property-information marks as legacy (from the same section); "color" stays on
// <link>, where the standard still defines it.
const legacy = new Set()
const booleans = new Set()
for (const info of Object.values(html.property)) {
  if (info.boolean || (info.overloadedBoolean && info.attribute !== 'download'))
    booleans.add(info.attribute)
}
{
  const text = readFileSync(join(pkgs, 'property-information-7.2.0', 'package', 'lib', 'html.js'),
    'utf8')
  const block = text.slice(text.indexOf('// Legacy.'), text.indexOf('// Non-standard'))
  for (const m of block.matchAll(/^\s+(\w+):/gm)) legacy.add(m[1].toLowerCase())
}
const valid = (element, attr) => !legacy.has(attr) || (element === 'link' && attr === 'color')

// Event handler attributes: global, but for those of the window, which go on <body>.
const windowEvents = new Set(
  ('onafterprint onbeforeprint onbeforeunload onhashchange onlanguagechange onmessage ' +
    'onmessageerror onoffline ononline onpagehide onpagereveal onpageshow onpageswap ' +
    'onpopstate onrejectionhandled onstorage onunhandledrejection onunload').split(' ')
)
htmlElementAttributes['*'] = [
  ...htmlElementAttributes['*'],
  ...htmlEventAttributes.filter((a) => !windowEvents.has(a))
]
htmlElementAttributes.body = [
  ...(htmlElementAttributes.body || []),
  ...htmlEventAttributes.filter((a) => windowEvents.has(a))
]

const attributeLines = []
const attrsOf = {}
for (const element of ['*', ...elements]) {
  const attrs = (htmlElementAttributes[element] || []).filter((a) => valid(element, a)).sort()
  attrsOf[element] = new Set(attrs)
  if (attrs.length === 0) continue
  attributeLines.push(
    [element, ...attrs.map((a) => (booleans.has(a) ? a + '!' : a))].join(' ')
  )
}

// Values: the first name of each state, without the empty and missing ones, for the attributes
// kept above; then keyword lists the package does not carry, from the standard's own tables
// (link types, autofill field names, and a few newer enumerated attributes).
const values = new Map()
const addValues = (element, attr, list) => values.set(element + ' ' + attr, list)
for (const [attr, defs] of Object.entries(enumeratedAttributes)) {
  for (const def of Array.isArray(defs) ? defs : [defs]) {
    const states = def.states
      .map((s) => (Array.isArray(s) ? s.find((x) => x) : s))
      .filter((s) => s)
    const targets = def.selector ? def.selector.split(',').map((s) => s.trim()) : ['*']
    for (const element of targets) {
      if (!attrsOf[element] || !attrsOf[element].has(attr)) continue
      addValues(element, attr, attr === 'charset' ? ['utf-8'] : states)
    }
  }
}
const linkTypes = {
  link: 'alternate author canonical dns-prefetch expect help icon license manifest ' +
    'modulepreload next pingback preconnect prefetch preload prev privacy-policy search ' +
    'stylesheet terms-of-service',
  a: 'alternate author bookmark external help license next nofollow noopener noreferrer ' +
    'opener prev privacy-policy search tag terms-of-service',
  form: 'external help license next nofollow noopener noreferrer opener prev search'
}
linkTypes.area = linkTypes.a
for (const [element, list] of Object.entries(linkTypes)) addValues(element, 'rel', list.split(' '))
const autofill = ('on off name honorific-prefix given-name additional-name family-name ' +
  'honorific-suffix nickname username new-password current-password one-time-code ' +
  'organization-title organization street-address address-line1 address-line2 address-line3 ' +
  'address-level4 address-level3 address-level2 address-level1 country country-name ' +
  'postal-code cc-name cc-given-name cc-additional-name cc-family-name cc-number cc-exp ' +
  'cc-exp-month cc-exp-year cc-csc cc-type transaction-currency transaction-amount language ' +
  'bday bday-day bday-month bday-year sex url photo tel tel-country-code tel-national ' +
  'tel-area-code tel-local tel-local-prefix tel-local-suffix tel-extension email impp ' +
  'webauthn shipping billing home work mobile fax pager').split(' ')
for (const element of ['input', 'select', 'textarea']) addValues(element, 'autocomplete', autofill)
const referrer = ('no-referrer no-referrer-when-downgrade same-origin origin strict-origin ' +
  'origin-when-cross-origin strict-origin-when-cross-origin unsafe-url').split(' ')
for (const key of values.keys())
  if (key.endsWith(' referrerpolicy')) values.set(key, referrer)
// The package keeps button's "menu", which the standard has since dropped.
addValues('button', 'type', ['button', 'reset', 'submit'])
addValues('*', 'inputmode', 'none text tel url email numeric decimal search'.split(' '))
addValues('*', 'enterkeyhint', 'enter done go next previous search send'.split(' '))
addValues('*', 'autocapitalize', 'none sentences words characters'.split(' '))
addValues('*', 'popover', 'auto manual'.split(' '))
for (const element of ['img', 'iframe', 'link', 'script'])
  addValues(element, 'fetchpriority', 'high low auto'.split(' '))
const valueLines = [...values.entries()]
  .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))
  .map(([key, list]) => key + ' ' + list.join(' '))

const entityLines = Object.entries(characterEntities)
  .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))
  .map(([name, chars]) => name + ' ' + [...chars].map((c) => c.codePointAt(0).toString(16)).join(','))

writeFileSync(join(out, 'elements.txt'), elements.join('\n') + '\n')
writeFileSync(join(out, 'attributes.txt'), attributeLines.join('\n') + '\n')
writeFileSync(join(out, 'values.txt'), valueLines.join('\n') + '\n')
writeFileSync(join(out, 'entities.txt'), entityLines.join('\n') + '\n')
